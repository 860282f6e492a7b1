#pragma once

// The vocabulary of a reference's filter criterion: the searchable phonebook fields with
// their field numbers, the comparison and match entries with their stored codes, the
// category flag text, and the number texts used for field numbers.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace corvane {

struct SearchFieldEntry {
  std::string text;
  int32_t fieldNumber;
};

// The 72 entries of the SearchField list, in list order (ascending field numbers).
const std::vector<SearchFieldEntry>& SearchFieldTable();

// "Between", "Contains", "=", ">", "<", "<>".
const std::vector<std::string>& ComparisonList();
// "All Matches", "Any Match".
const std::vector<std::string>& MatchList();

// Display text to stored code ("=" -> "EQ", ...); empty for any other text, exact compare.
std::string LogicCodeFor(const std::string& displayText);

struct LogicDisplay {
  std::string displayText;
  bool matchList;  // true: the list of LogicMatches ("AM", "EM"); false: LogicNormal
};
// Stored code to display text; nothing for a text that is not one of the eight codes.
std::optional<LogicDisplay> LogicDisplayFor(const std::string& code);
// Only "BT" (between) carries an upper value in SearchValueTwo.
bool LogicUsesUpperValue(const std::string& code);

// The entry texts that choose the special behaviour of the search-field controls and Apply.
inline constexpr const char* kCategoryFieldText = "Category";
inline constexpr const char* kOverlayFieldText = "Overlay";

// The stored SearchField of a chosen entry: its field number with at least two digits.
std::string StoredSearchField(int32_t fieldNumber);
// The table index of the entry that a stored SearchField names; nothing when the text is
// empty or names no entry. The text is read as a number and rounded, halves to even.
std::optional<std::size_t> FindSearchField(const std::string& stored);

// Reading a text as a number: the number with which it begins, leading blanks (code 32) skipped,
// an optional sign and a decimal fraction with a full stop; 0 when it begins with none.
double ReadAsNumber(const std::string& text);
// Format "#0": nearest whole number, halves away from zero, no leading zeros, minus sign
// when negative.
std::string FormatWholeNumber(double value);
// Format "00": at least two digits.
std::string FormatTwoDigits(int64_t value);
// Rounded to the nearest whole number, halves to the even neighbour.
double RoundHalfEven(double value);

// The text of 24 "0"/"1" characters; position p stands for category p - 1.
inline constexpr std::size_t kCategoryCount = 24;
std::string CategoryFlagsText(const std::array<bool, kCategoryCount>& selected);
std::string ClearedCategoryFlags();

}  // namespace corvane
