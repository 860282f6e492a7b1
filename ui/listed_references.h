#pragma once

// The main window's reference list as the windows it opens reach it: the wizard appends the
// reference it wrote; the Tools menu reads the list, appends what it imported and selects.

#include <QString>
#include <QStringList>

namespace corvane {

class ListedReferences {
 public:
  // The names of the listed references, in list order.
  virtual QStringList ListedNames() const = 0;
  // The row of the selected entry; -1 when none is selected.
  virtual int SelectedListRow() const = 0;
  // True while the user can pick from the list (not while a new reference is typed in).
  virtual bool ListTakesSelection() const = 0;
  // Appends a reference to the list, without selecting it.
  virtual void AppendReference(const QString& name) = 0;
  // Selects row and has its reference loaded into the editor, also when it is selected
  // already.
  virtual void SelectListEntry(int row) = 0;

 protected:
  ~ListedReferences() = default;
};

}  // namespace corvane
