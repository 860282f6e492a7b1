#pragma once

// The "&Tools" menu beside "&File": the check of the selected reference, and the export and
// import of references as registry files. Everything modal goes through the window's
// services (message boxes, file dialogs, runModal), so tests script it.

#include <QObject>

class QMenu;
class QMenuBar;

namespace corvane {

class MainWindow;

class ToolsMenu : public QObject {
  Q_OBJECT

 public:
  // Adds the menu to bar, after the menus already there.
  ToolsMenu(MainWindow& window, QMenuBar& bar);

  void TestSelectedReference();
  void ExportReferences();
  void ImportReferences();

 private:
  MainWindow& window_;
  QMenu* mTools = nullptr;
};

}  // namespace corvane
