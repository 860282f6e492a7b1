#pragma once

// The main window's list of references: the names in the store's order, kept as the store
// hands them over, and the view that shows them.
//
// A store may hold a hundred thousand references. The names stay in their core form (one
// short string each) and become QStrings only when the view draws or reads an entry, so the
// start makes no per-entry object, and appending one entry or finding a typed name does not
// walk separately allocated items.

#include <QAbstractListModel>
#include <QItemSelectionModel>
#include <QList>
#include <QListView>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace corvane {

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

  // The store's listing, in its order.
  void Assign(std::vector<std::string> names);
  void Append(const QString& name);
  Entry Take(int row);
  void Insert(int row, Entry entry);
  void Clear();

  int Count() const { return static_cast<int>(names_.size()); }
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
  std::vector<std::string> names_;
  // By row, the shown texts of the entries that have one (see Entry).
  std::map<int, QString> shown_;
};

// ExistingABList: one selected entry at most, every entry one line of the list's font.
class ReferenceList : public QListView {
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

 signals:
  // The selection changed; blocked with the list's own signals.
  void itemSelectionChanged();

 protected:
  void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

 private:
  ReferenceNames* names_;
};

}  // namespace corvane
