#pragma once

// The main window's list of references: the names in the store's order, kept as the store
// hands them over, and the view that shows them.
//
// A store may hold a hundred thousand references. The names stay in their core form, all in
// one buffer as the store hands them over, and become QStrings only when the view draws or
// reads an entry: the start makes no object per entry, and finding a typed name walks one
// block of memory instead of separately allocated items.

#include <QAbstractListModel>
#include <QItemSelectionModel>
#include <QList>
#include <QListView>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/listed_references.h"

namespace corvane {

struct WindowServices;

class ReferenceNames : public QAbstractListModel {
  Q_OBJECT

 public:
  explicit ReferenceNames(QObject* parent = nullptr);

  // One entry as Take hands it back to Insert.
  struct Entry {
    std::string core;
    // The text shown when the core text does not spell it (a name typed with characters the
    // core encoding lacks keeps its spelling in the list until the next start).
    std::optional<QString> shown;
  };

  // Names gathered for Assign, in list order: the bytes of all of them in one buffer.
  class Listing {
   public:
    void Add(std::string_view name) {
      bytes_.append(name);
      ends_.push_back(bytes_.size());
    }

   private:
    friend class ReferenceNames;
    std::string bytes_;
    std::vector<std::size_t> ends_;
  };

  // The store's listing, in its order.
  void Assign(Listing names);
  void Assign(const std::vector<std::string>& names);
  void Append(const QString& name);
  Entry Take(int row);
  void Insert(int row, Entry entry);
  void Clear();

  int Count() const { return static_cast<int>(ends_.size()); }
  QString Text(int row) const;
  QStringList Texts() const;
  // The row whose entry name would overwrite, as ListedRow finds it among the entries'
  // texts: an entry equal to name, else the first that differs from it only in letter case;
  // -1 when there is none.
  int FindListed(const QString& name) const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QModelIndex index(int row, int column = 0,
                    const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  std::string_view Core(int row) const;

  // Entry row's core text is bytes_[ends_[row - 1], ends_[row]).
  std::string bytes_;
  std::vector<std::size_t> ends_;
  // By row, the shown texts of the entries that have one (see Entry).
  std::map<int, QString> shown_;
};

// ExistingABList: one selected entry at most, every entry one line of the list's font. The user
// can select another entry but not take the selection away; the program can.
class ReferenceList : public QListView, public ListedReferences {
  Q_OBJECT

 public:
  explicit ReferenceList(QWidget* parent = nullptr);

  ReferenceNames& Names() { return *names_; }
  const ReferenceNames& Names() const { return *names_; }

  int count() const { return names_->Count(); }
  QString text(int row) const { return names_->Text(row); }
  // The current row, -1 without one; setting it selects that entry alone.
  int currentRow() const;
  void setCurrentRow(int row);
  void setCurrentRow(int row, QItemSelectionModel::SelectionFlags command);
  // The selected rows (one at most), and the first of them or -1.
  QList<int> selectedRows() const;
  int selectedRow() const;
  // The rectangle of row in the viewport's coordinates.
  QRect rowRect(int row) const;
  // Empties the list, its selection first.
  void clear();

  // ListedReferences. SelectListEntry has the reference loaded at once, nested in the caller.
  QStringList ListedNames() const override { return names_->Texts(); }
  int SelectedListRow() const override { return selectedRow(); }
  bool ListTakesSelection() const override { return isEnabled(); }
  void AppendReference(const QString& name) override { names_->Append(name); }
  void SelectListEntry(int row) override;

  // SelectedKey: the entry whose reference was loaded last, or that is being removed.
  const std::string& SelectedKey() const { return selectedKey_; }
  void SetSelectedKey(std::string key) { selectedKey_ = std::move(key); }

  // Fills the list from the store. A listing that failed is said so, with Try again when
  // another program keeps the store locked; false once the user gave up and the program
  // ends.
  bool LoadAllABs(WindowServices& services);
  // Removes the selected reference from the store and the list once the user agreed, and
  // loads the first entry.
  void RemoveNimbraRef(WindowServices& services);

 signals:
  // The selection changed; blocked with the list's own signals.
  void itemSelectionChanged();
  // The reference of the selected entry is to be loaded: the user selected an entry, or the
  // program did through SelectListEntry. A list without a selection (emptied, or only a
  // focus frame on an entry) chooses nothing.
  void entryChosen();

 protected:
  void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
  QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                       const QEvent* event) const override;

 private:
  ReferenceNames* names_;
  // True while SelectListEntry changes the selection itself, which then chooses the entry
  // once, after the change.
  bool selectingListEntry_ = false;
  std::string selectedKey_;
};

}  // namespace corvane
