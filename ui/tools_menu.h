#pragma once

// The "&Tools" menu beside "&File": the check of the selected reference, and the export and
// import of references as registry files. Everything modal goes through the window's seams
// (message boxes, file dialogs, the modal seam), so tests script it, and each command gives
// the focus back to the control that had it.

#include <QObject>
#include <QStringList>

#include "platform/qt/dialogs.h"
#include "ui/listed_references.h"

class QDialog;
class QMenu;
class QMenuBar;
class QWidget;

namespace corvane {

struct AppState;
struct WindowServices;

class ToolsMenu : public QObject {
  Q_OBJECT

 public:
  // Adds the menu to bar, after the menus already there; window is the main window and list
  // its reference list.
  ToolsMenu(QWidget& window, WindowServices& services, ListedReferences& list, QMenuBar& bar);

  void TestSelectedReference();
  void ExportReferences();
  void ImportReferences();

 private:
  void ExportNow();
  void ImportNow();
  MessageAnswer Tell(const QString& text, MessageIcon icon,
                     MessageButtons buttons = MessageButtons::Ok);

  QWidget& window_;
  WindowServices& services_;
  ListedReferences& list_;
  QMenu* mTools = nullptr;
};

}  // namespace corvane
