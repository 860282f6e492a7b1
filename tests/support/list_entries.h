#pragma once

// The texts of a list box's or a combo box's entries, in list order, as a user reads them.

#include <QAbstractItemModel>
#include <QComboBox>
#include <QString>
#include <vector>

#include "ui/reference_list.h"

namespace corvane::testing {

inline std::vector<QString> Entries(const QComboBox* combo) {
  std::vector<QString> texts;
  for (int row = 0; row < combo->count(); ++row) texts.push_back(combo->itemText(row));
  return texts;
}

// The reference list's entries as its view shows them: the display text of each row of the
// view's model, not the list's own accessors.
inline std::vector<QString> Entries(const ReferenceList* list) {
  std::vector<QString> texts;
  const QAbstractItemModel* model = list->model();
  for (int row = 0; row < model->rowCount(); ++row) {
    texts.push_back(model->data(model->index(row, 0), Qt::DisplayRole).toString());
  }
  return texts;
}

// The first row of the reference list showing exactly text, or -1.
inline int RowOf(const ReferenceList* list, const QString& text) {
  const std::vector<QString> texts = Entries(list);
  for (std::size_t row = 0; row < texts.size(); ++row) {
    if (texts[row] == text) return static_cast<int>(row);
  }
  return -1;
}

}  // namespace corvane::testing
