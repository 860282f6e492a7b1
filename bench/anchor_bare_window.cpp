// The bare window: an otherwise empty Qt program that shows one QMainWindow, which draws no
// text. Kept beside the fair window for reference.
//   anchor_bare_window REPORT_FD
// The Windows build's anchor_bare_window.exe reports nothing itself: the benchmark loads its
// watch plugin (window_watch_plugin.cpp) into it, as into the installed corvane.exe.
//   anchor_bare_window.exe [WIDTH HEIGHT]
// With a size the window has it, in the middle of the screen, and activates itself, as
// Corvane's main window does.

#include <QApplication>
#include <QMainWindow>
#include <QScreen>
#include <QStyle>
#include <cstdlib>

#ifndef _WIN32
#include "bench/child_report.h"
#endif

int main(int argc, char** argv) {
#ifndef _WIN32
  if (argc < 2) return 2;
  const int reportFd = std::atoi(argv[1]);
#endif
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  QMainWindow window;
  window.setObjectName(QStringLiteral("BareWindow"));
#ifdef _WIN32
  const bool sized = argc >= 3;
  if (sized) {
    const QSize size(std::atoi(argv[1]), std::atoi(argv[2]));
    window.setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size,
                                           window.screen()->availableGeometry()));
  }
#else
  corvane_bench::ReportFirstPaint(&window, reportFd);
#endif
  window.show();
#ifdef _WIN32
  if (sized) window.activateWindow();
#endif
  return app.exec();
}
