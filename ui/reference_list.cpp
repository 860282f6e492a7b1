#include "ui/reference_list.h"

#include <QLatin1StringView>
#include <QSignalBlocker>
#include <algorithm>
#include <utility>

#include "platform/qt/text_codec.h"
#include "store/reference_store.h"
#include "ui/reference_rules_qt.h"
#include "ui/window_seams.h"
#include "ui/window_services.h"

namespace corvane {

namespace {

// A core text of bytes below 128 reads as the same characters in every encoding the core
// uses, one character per byte: it can be compared as Latin-1 without being converted.
bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

ReferenceNames::ReferenceNames(QObject* parent) : QAbstractListModel(parent) {}

void ReferenceNames::Assign(Listing names) {
  if (Count() > 0) Clear();
  if (names.ends_.empty()) return;
  beginInsertRows(QModelIndex(), 0, static_cast<int>(names.ends_.size()) - 1);
  bytes_ = std::move(names.bytes_);
  ends_ = std::move(names.ends_);
  endInsertRows();
}

void ReferenceNames::Assign(const std::vector<std::string>& names) {
  Listing listing;
  for (const std::string& name : names) listing.Add(name);
  Assign(std::move(listing));
}

std::string_view ReferenceNames::Core(int row) const {
  const std::size_t at = static_cast<std::size_t>(row);
  const std::size_t begin = at == 0 ? 0 : ends_[at - 1];
  return std::string_view(bytes_).substr(begin, ends_[at] - begin);
}

void ReferenceNames::Append(const QString& name) {
  Entry entry{FromQt(name), std::nullopt};
  if (ToQt(entry.core) != name) entry.shown = name;
  Insert(Count(), std::move(entry));
}

ReferenceNames::Entry ReferenceNames::Take(int row) {
  Entry entry;
  if (row < 0 || row >= Count()) return entry;
  beginRemoveRows(QModelIndex(), row, row);
  const std::string_view core = Core(row);
  entry.core = std::string(core);
  const std::size_t begin = static_cast<std::size_t>(core.data() - bytes_.data());
  bytes_.erase(begin, core.size());
  ends_.erase(ends_.begin() + row);
  for (auto end = ends_.begin() + row; end != ends_.end(); ++end) *end -= entry.core.size();
  if (!shown_.empty()) {
    std::map<int, QString> moved;
    for (auto& [at, text] : shown_) {
      if (at == row) {
        entry.shown = std::move(text);
      } else {
        moved.emplace(at < row ? at : at - 1, std::move(text));
      }
    }
    shown_ = std::move(moved);
  }
  endRemoveRows();
  return entry;
}

void ReferenceNames::Insert(int row, Entry entry) {
  row = std::clamp(row, 0, Count());
  beginInsertRows(QModelIndex(), row, row);
  const std::size_t begin = row == 0 ? 0 : ends_[static_cast<std::size_t>(row) - 1];
  bytes_.insert(begin, entry.core);
  ends_.insert(ends_.begin() + row, begin);
  for (auto end = ends_.begin() + row; end != ends_.end(); ++end) *end += entry.core.size();
  if (!shown_.empty()) {
    std::map<int, QString> moved;
    for (auto& [at, text] : shown_) moved.emplace(at < row ? at : at + 1, std::move(text));
    shown_ = std::move(moved);
  }
  if (entry.shown) shown_.emplace(row, std::move(*entry.shown));
  endInsertRows();
}

void ReferenceNames::Clear() {
  beginResetModel();
  bytes_.clear();
  ends_.clear();
  shown_.clear();
  endResetModel();
}

QString ReferenceNames::Text(int row) const {
  if (row < 0 || row >= Count()) return QString();
  if (!shown_.empty()) {
    if (const auto found = shown_.find(row); found != shown_.end()) return found->second;
  }
  return ToQt(std::string(Core(row)));
}

QStringList ReferenceNames::Texts() const {
  QStringList texts;
  texts.reserve(Count());
  for (int row = 0; row < Count(); ++row) texts.append(Text(row));
  return texts;
}

int ReferenceNames::FindListed(const QString& name) const {
  // Names match by the store's rule (SameStoreName), which folds one character to one, so an
  // entry of another length never matches; for an ASCII entry the byte count is that length,
  // and nearly every entry of a long list is decided by it without a conversion.
  int found = -1;
  for (int row = 0; row < Count(); ++row) {
    const std::string_view entry = Core(row);
    bool same = false;
    bool sameIgnoringCase = false;
    if (IsAscii(entry) && (shown_.empty() || !shown_.count(row))) {
      if (static_cast<qsizetype>(entry.size()) != name.size()) continue;
      const QLatin1StringView text(entry.data(), static_cast<qsizetype>(entry.size()));
      same = name == text;
      if (!same && found < 0) {
        sameIgnoringCase = true;
        for (std::size_t i = 0; i < entry.size() && sameIgnoringCase; ++i) {
          sameIgnoringCase = FoldedNameCharacter(name[static_cast<qsizetype>(i)].unicode()) ==
                             FoldedNameCharacter(static_cast<unsigned char>(entry[i]));
        }
      }
    } else {
      const QString text = Text(row);
      same = text == name;
      sameIgnoringCase = !same && found < 0 && SameStoreName(text, name);
    }
    if (same) return row;
    if (sameIgnoringCase) found = row;
  }
  return found;
}

int ReferenceNames::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : Count();
}

QModelIndex ReferenceNames::index(int row, int column, const QModelIndex& parent) const {
  // The view asks for every row when it lays the list out: a bounds check, nothing more.
  if (row < 0 || row >= Count() || column != 0 || parent.isValid()) return QModelIndex();
  return createIndex(row, 0);
}

QVariant ReferenceNames::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= Count()) return QVariant();
  if (role != Qt::DisplayRole && role != Qt::EditRole) return QVariant();
  return Text(index.row());
}

Qt::ItemFlags ReferenceNames::flags(const QModelIndex& index) const {
  // The flags a list box entry has always had; outside the entries, drops.
  if (!index.isValid() || index.row() >= Count()) return Qt::ItemIsDropEnabled;
  return Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled;
}

ReferenceList::ReferenceList(QWidget* parent)
    : QListView(parent), names_(new ReferenceNames(this)) {
  setModel(names_);
  setSelectionMode(QAbstractItemView::SingleSelection);
  // Every entry is one line in the list's own font: the first one's height stands for all,
  // so that the list need not measure each of them before it is first shown.
  setUniformItemSizes(true);
}

int ReferenceList::currentRow() const { return currentIndex().row(); }

void ReferenceList::setCurrentRow(int row) {
  QItemSelectionModel::SelectionFlags command = QItemSelectionModel::SelectCurrent;
  if (selectionMode() == QAbstractItemView::SingleSelection) {
    command = QItemSelectionModel::ClearAndSelect;
  } else if (selectionMode() == QAbstractItemView::NoSelection) {
    command = QItemSelectionModel::NoUpdate;
  }
  setCurrentRow(row, command);
}

void ReferenceList::setCurrentRow(int row, QItemSelectionModel::SelectionFlags command) {
  selectionModel()->setCurrentIndex(names_->index(row), command);
}

QList<int> ReferenceList::selectedRows() const {
  QList<int> rows;
  for (const QModelIndex& index : selectionModel()->selectedIndexes()) rows.append(index.row());
  return rows;
}

int ReferenceList::selectedRow() const {
  const QModelIndexList selected = selectionModel()->selectedIndexes();
  return selected.isEmpty() ? -1 : selected.first().row();
}

QRect ReferenceList::rowRect(int row) const { return visualRect(names_->index(row)); }

void ReferenceList::selectionChanged(const QItemSelection& selected,
                                     const QItemSelection& deselected) {
  QListView::selectionChanged(selected, deselected);
  emit itemSelectionChanged();
  if (!selectingListEntry_ && selectedRow() >= 0) emit entryChosen();
}

void ReferenceList::SelectListEntry(int row) {
  if (row < 0 || row >= count()) return;
  selectingListEntry_ = true;
  setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
  selectingListEntry_ = false;
  emit entryChosen();
}

QItemSelectionModel::SelectionFlags ReferenceList::selectionCommand(const QModelIndex& index,
                                                                    const QEvent* event) const {
  // The user picks another entry, never none: a click beside the entries, or Ctrl with a click
  // or Space on the selected one, leaves the selection, and with it the editor's reference.
  if (!index.isValid()) return QItemSelectionModel::NoUpdate;
  const QItemSelectionModel::SelectionFlags command = QListView::selectionCommand(index, event);
  if (command & (QItemSelectionModel::Deselect | QItemSelectionModel::Toggle)) {
    return QItemSelectionModel::NoUpdate;
  }
  return command;
}

void ReferenceList::clear() {
  selectionModel()->clear();
  names_->Clear();
}

bool ReferenceList::LoadAllABs(WindowServices& services) {
  // A list that could not be read whole is not shown: a short or empty one would pass for
  // the store's, and an empty one would start the first-run wizard.
  ReferenceNames::Listing names;
  std::optional<ReferenceNames::Listing> ahead;
  if (services.listedAhead) ahead = services.listedAhead->Take();
  if (ahead) {
    names_->Assign(std::move(*ahead));
    return true;
  }
  for (;;) {
    try {
      names = {};
      services.references.VisitReferences([&](std::string_view name) { names.Add(name); });
      break;
    } catch (const StoreError& error) {
      const QString text =
          QStringLiteral("The list of references could not be read: ") + ToQt(error.what());
      const bool again =
          services.references.Store().Locked()
              ? ShowMessage(*window(), services, text + QStringLiteral("\n\nTry again?"),
                            MessageIcon::Critical, MessageButtons::YesNo) == MessageAnswer::Yes
              : (ShowMessage(*window(), services, text, MessageIcon::Critical), false);
      if (!again) {
        services.programEnd->EndProgram();
        return false;
      }
    }
  }
  // All names in one insertion, in one buffer: the view takes them in one step and
  // converts only the entries it shows.
  names_->Assign(std::move(names));
  return true;
}

void ReferenceList::RemoveNimbraRef(WindowServices& services) {
  const int row = selectedRow();
  if (row < 0) return;
  AppState& state = services.state;
  selectedKey_ = FromQt(text(row));
  state.CurrentReference.DisplayName =
      services.references.ReadKey(selectedKey_, reference_keys::kDisplayName);
  const QString question = QStringLiteral("Remove the reference ... '") +
                           ToQt(state.CurrentReference.DisplayName) +
                           QStringLiteral("' ... Are you Sure?");
  if (ShowMessage(*window(), services, question, MessageIcon::Question, MessageButtons::YesNo) ==
      MessageAnswer::No)
    return;

  // Taking the entry out is no selection of the user's: nothing may load meanwhile.
  std::optional<ReferenceNames::Entry> entry;
  {
    const QSignalBlocker quiet(this);
    entry = names_->Take(row);
  }
  try {
    services.references.DeleteReference(selectedKey_);
  } catch (const StoreError& error) {
    // The list shows what the store holds: a reference that is still there, and would be
    // listed at the next start, goes back where it was, selected as before.
    if (PathNamesPhonebook(services.references.ReadKey(selectedKey_, reference_keys::kPath))) {
      const QSignalBlocker quiet(this);
      names_->Insert(row, std::move(*entry));
      setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
      entry.reset();
    }
    ShowMessage(*window(), services,
                QStringLiteral("The reference '") + ToQt(selectedKey_) +
                    QStringLiteral("' could not be removed: ") + ToQt(error.what()),
                MessageIcon::Critical);
    if (!entry) return;
  }
  if (count() > 0) SelectListEntry(0);
}

}  // namespace corvane
