#pragma once

// The "&Tools" menu beside "&File": the check of the selected reference, and the export and
// import of references as registry files. Everything modal goes through the host's seams
// (message boxes, file dialogs, RunModal), so tests script it, and each command gives the
// focus back to the control that had it.

#include <QObject>
#include <QStringList>

#include "platform/qt/dialogs.h"

class QDialog;
class QMenu;
class QMenuBar;
class QWidget;

namespace corvane {

struct AppState;
struct WindowServices;

// What the Tools menu needs of the window that holds it (the main window).
class ToolsHost {
 public:
  virtual QWidget& HostWindow() = 0;
  virtual WindowServices& Services() = 0;
  virtual AppState& State() = 0;
  // The names of the listed references, in list order.
  virtual QStringList ListedNames() const = 0;
  // The row of the list's selected entry; -1 when none is selected.
  virtual int SelectedListRow() const = 0;
  // True while the user can pick from the list (not while a new reference is typed in).
  virtual bool ListTakesSelection() const = 0;
  virtual void AppendReference(const QString& name) = 0;
  // Selects row and loads its reference into the editor, also when it is selected already.
  virtual void SelectListEntry(int row) = 0;
  virtual MessageAnswer Message(const QString& text, MessageIcon icon, MessageButtons buttons) = 0;
  // Shows window modally through the window's modal seam.
  virtual void RunModal(QDialog& window) = 0;

 protected:
  ~ToolsHost() = default;
};

class ToolsMenu : public QObject {
  Q_OBJECT

 public:
  // Adds the menu to bar, after the menus already there.
  ToolsMenu(ToolsHost& host, QMenuBar& bar);

  void TestSelectedReference();
  void ExportReferences();
  void ImportReferences();

 private:
  void ExportNow();
  void ImportNow();
  MessageAnswer Tell(const QString& text, MessageIcon icon,
                     MessageButtons buttons = MessageButtons::Ok);

  ToolsHost& host_;
  QMenu* mTools = nullptr;
};

}  // namespace corvane
