// The fair window: what a user sees of Corvane's main window at start, built the plain way
// with Qt's defaults. A QMainWindow of the same size with a menu bar and its File menu, a
// list of the same names, filled at once, and the same faces at the same sizes: Liberation
// Sans 8 pt for the window, Liberation Serif 12 pt bold italic for the heading.
//   anchor_fair_window REPORT_FD NAMES [ready|idle]
// With "ready" or "idle" the window is as high as Corvane's own (its form and menu bar) and
// activates itself as Corvane does; "ready" reports when the first key reaches the list,
// "idle" its resident and peak memory once it has gone idle.

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QStringList>
#include <cstdlib>
#include <string>

#include "bench/child_report.h"

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const int reportFd = std::atoi(argv[1]);
  const int names = std::atoi(argv[2]);
  const std::string mode = argc > 3 ? argv[3] : "start";
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  QFont face(QStringLiteral("Liberation Sans"));
  face.setPointSizeF(8);
  app.setFont(face);

  QMainWindow window;
  window.setWindowTitle(QStringLiteral("Corvane v1.1"));
  QMenu* file = window.menuBar()->addMenu(QStringLiteral("&File"));
  for (const char* caption : {"Define a &New Reference", "&Modify Selected References",
                              "&Delete Selected Reference", "&Advanced Filtering", "E&xit"}) {
    file->addAction(QString::fromLatin1(caption));
    file->addSeparator();
  }
  auto* client = new QWidget(&window);
  window.setCentralWidget(client);

  auto* heading = new QLabel(QStringLiteral("References To Nimbra32 Telephone Books  ..."), client);
  QFont headingFace(QStringLiteral("Liberation Serif"));
  headingFace.setPointSizeF(12);
  headingFace.setBold(true);
  headingFace.setItalic(true);
  heading->setFont(headingFace);
  heading->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  heading->setGeometry(168, 2, 309, 23);

  // The names as Corvane's benchmark stores them.
  QStringList entries;
  for (int i = 0; i < names; ++i)
    entries << QStringLiteral("Phonebook %1").arg(i, 3, 10, QChar(u'0'));
  auto* list = new QListWidget(client);
  list->setGeometry(12, 44, 460, 82);
  list->addItems(entries);
  list->setCurrentRow(0);

  if (mode == "start") {
    // Corvane's main window at start: 485 pixels wide, 2700 twips high with its menu bar.
    window.resize(485, 180);
    corvane_bench::ReportFirstPaint(&window, reportFd);
    window.show();
    return app.exec();
  }
  // Corvane's main window as Qt has it: 485 x 152, its 2700 twips less the classic title bar
  // and borders; activated, with the keyboard in the list, as Corvane's is.
  window.resize(485, 152);
  if (mode == "ready") {
    new corvane_bench::KeyWatch(list, reportFd);
  } else {
    new corvane_bench::IdleWatch(&window, reportFd);
  }
  list->setFocus();
  window.show();
  window.activateWindow();
  return app.exec();
}
