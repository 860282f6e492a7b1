#pragma once

// The texts of the wizard's pages: window caption, header, sub-header and body. The body's
// paragraphs are joined with the wizard's paragraph break. These are the program's own
// words and stay as they are, spelling and spacing included.

#include <QString>
#include <optional>

namespace corvane::wizard {

struct PageTexts {
  QString caption;
  QString header;
  QString subHeader;
  QString body;
};

// Nothing for a page without texts (2 and 3, which are never shown).
std::optional<PageTexts> TextsForPage(int page, const QString& paragraphBreak);

}  // namespace corvane::wizard
