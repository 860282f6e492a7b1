#pragma once

// The texts of a list box's or a combo box's entries, in list order, as a user reads them.

#include <QComboBox>
#include <QListWidget>
#include <QString>
#include <vector>

namespace corvane::testing {

inline std::vector<QString> Entries(const QComboBox* combo) {
  std::vector<QString> texts;
  for (int row = 0; row < combo->count(); ++row) texts.push_back(combo->itemText(row));
  return texts;
}

inline std::vector<QString> Entries(const QListWidget* list) {
  std::vector<QString> texts;
  for (int row = 0; row < list->count(); ++row) texts.push_back(list->item(row)->text());
  return texts;
}

}  // namespace corvane::testing
