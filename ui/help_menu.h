#pragma once

// The "&Help" menu after "&Tools": the user guide in a window of its own, and what Corvane is
// (its version, its licence, the libraries it ships). The wizard stays the help of the toolbar
// button and F1. Like the Tools menu it reaches its windows through the window's seams (the
// modal seam, message boxes), and gives the focus back to the control that had it.

#include <QDialog>
#include <QObject>
#include <QString>

class QMenu;
class QMenuBar;
class QPushButton;
class QTextBrowser;

namespace corvane {

struct WindowServices;

// The user guide (docs/user-guide.md, built into the program), to read and search with the
// keyboard; Close or Escape ends it.
class UserGuideWindow : public QDialog {
  Q_OBJECT

 public:
  explicit UserGuideWindow(QWidget* parent = nullptr);

  // The guide's Markdown as it is built in.
  static QString BuiltInGuide();

 private:
  QTextBrowser* GuideText = nullptr;
  QPushButton* CloseGuide = nullptr;
};

class HelpMenu : public QObject {
  Q_OBJECT

 public:
  // Adds the menu to bar, after the menus already there; window is the main window.
  HelpMenu(QWidget& window, WindowServices& services, QMenuBar& bar);

  void ShowUserGuide();
  void ShowAbout();

  // The About box's text: the version, the licence and the libraries of this build.
  static QString AboutText();

 private:
  QWidget& window_;
  WindowServices& services_;
  QMenu* mHelp = nullptr;
};

}  // namespace corvane
