#pragma once

// Showing a text in one of the editable combo boxes of the editor and the search features.

#include <QComboBox>
#include <QString>

namespace corvane {

// The text OverlayList shows over a list of values until one is picked or typed.
inline constexpr char kOverlayPrompt[] = "Select From List -------->";

// An entry with exactly this text becomes the current entry; any other text is shown in the
// text part with no entry current, the entries left as they are. Apply and the field choice
// read the shown text, so both forms read back the same.
inline void ShowComboText(QComboBox* combo, const QString& text) {
  const int index = combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
  combo->setCurrentIndex(index);
  if (index < 0) combo->setEditText(text);
}

}  // namespace corvane
