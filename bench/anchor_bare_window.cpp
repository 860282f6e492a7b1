// The bare window: an otherwise empty Qt program that shows one QMainWindow, which draws no
// text. Kept beside the fair window for reference.
//   anchor_bare_window REPORT_FD

#include <QApplication>
#include <QMainWindow>
#include <cstdlib>

#include "bench/child_report.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const int reportFd = std::atoi(argv[1]);
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  QMainWindow window;
  corvane_bench::ReportFirstPaint(&window, reportFd);
  window.show();
  return app.exec();
}
