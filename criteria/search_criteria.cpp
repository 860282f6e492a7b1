#include "criteria/search_criteria.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <string_view>
#include <system_error>

namespace corvane {

namespace {

struct LogicRow {
  const char* displayText;
  const char* code;
  bool matchList;
};

// Display-text lookups walk this order; the provider reads the codes, so they never change.
constexpr LogicRow kLogicRows[] = {
    {"=", "EQ", false},          {"<", "LT", false},        {">", "GT", false},
    {"<>", "NE", false},         {"Contains", "IN", false}, {"Between", "BT", false},
    {"All Matches", "EM", true}, {"Any Match", "AM", true},
};

std::vector<SearchFieldEntry> BuildSearchFieldTable() {
  std::vector<SearchFieldEntry> table;
  table.reserve(72);
  const auto add = [&table](std::string text, int32_t number) {
    table.push_back({std::move(text), number});
  };
  add("LastName", 0);
  add("Company", 1);
  add("Overlay", 4);
  add("FirstName", 5);
  add("Title", 6);
  int32_t number = 7;
  for (const char* name : {"pAddr1", "pAddr2", "pCity", "pState", "pZip", "pCountry", "sAddr1",
                           "sAddr2", "sCity", "sState", "sZip", "sCountry"}) {
    add(name, number++);
  }
  add("Category", 19);
  add("Prefix", 20);
  add("Suffix", 21);
  // The two blanks in the custom field names are part of the entry text that the list shows.
  for (int32_t n = 1; n <= 12; ++n) add("Custom Field  " + std::to_string(n), 22 + n);
  for (int32_t n = 1; n <= 20; ++n) add("Phone Label " + std::to_string(n), 42 + n);
  for (int32_t n = 1; n <= 20; ++n) add("Phone Number " + std::to_string(n), 62 + n);
  return table;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

enum class Ties { AwayFromZero, ToEven };

// Rounds on the magnitude, so that magnitude - floor(magnitude) is exact (Sterbenz) and the
// tie test depends neither on the floating-point rounding mode nor on the C runtime (the
// mingw-w64 round() turns 0.49999999999999994 into 1). From 2^52 upwards every double is
// already whole. Never gives a negative zero.
double RoundWhole(double value, Ties ties) {
  if (!std::isfinite(value)) return value;
  const double magnitude = std::fabs(value);
  const double whole = std::floor(magnitude);
  const double fraction = magnitude - whole;
  double result = whole;
  if (fraction > 0.5) {
    result += 1.0;
  } else if (fraction == 0.5) {
    if (ties == Ties::AwayFromZero || std::fmod(whole, 2.0) != 0.0) result += 1.0;
  }
  if (result == 0.0) return 0.0;
  return value < 0 ? -result : result;
}

}  // namespace

const std::vector<SearchFieldEntry>& SearchFieldTable() {
  static const std::vector<SearchFieldEntry> table = BuildSearchFieldTable();
  return table;
}

const std::vector<std::string>& ComparisonList() {
  static const std::vector<std::string> list = {"Between", "Contains", "=", ">", "<", "<>"};
  return list;
}

const std::vector<std::string>& MatchList() {
  static const std::vector<std::string> list = {"All Matches", "Any Match"};
  return list;
}

std::string LogicCodeFor(const std::string& displayText) {
  for (const LogicRow& row : kLogicRows) {
    if (displayText == row.displayText) return row.code;
  }
  return {};
}

std::optional<LogicDisplay> LogicDisplayFor(const std::string& code) {
  for (const LogicRow& row : kLogicRows) {
    if (code == row.code) return LogicDisplay{row.displayText, row.matchList};
  }
  return std::nullopt;
}

bool LogicUsesUpperValue(const std::string& code) { return code == "BT"; }

std::string StoredSearchField(int32_t fieldNumber) { return FormatTwoDigits(fieldNumber); }

std::optional<std::size_t> FindSearchField(const std::string& stored) {
  if (stored.empty()) return std::nullopt;
  const double number = RoundHalfEven(ReadAsNumber(stored));
  // A value outside the 16-bit range could never have been a field number; it selects
  // nothing rather than failing the load.
  if (!(number >= INT16_MIN && number <= INT16_MAX)) return std::nullopt;
  const auto& table = SearchFieldTable();
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (table[i].fieldNumber == static_cast<int32_t>(number)) return i;
  }
  return std::nullopt;
}

double ReadAsNumber(const std::string& text) {
  std::string_view rest(text);
  // Blanks only: a tab or any other control character ends the search for a number.
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  bool negative = false;
  if (!rest.empty() && (rest.front() == '-' || rest.front() == '+')) {
    negative = rest.front() == '-';
    rest.remove_prefix(1);
  }
  std::size_t intDigits = 0;
  while (intDigits < rest.size() && IsDigit(rest[intDigits])) ++intDigits;
  std::size_t length = intDigits;
  std::size_t fracDigits = 0;
  if (length < rest.size() && rest[length] == '.') {
    while (length + 1 + fracDigits < rest.size() && IsDigit(rest[length + 1 + fracDigits])) {
      ++fracDigits;
    }
    // A bare trailing full stop belongs to no number; leave it out of the parsed span.
    if (fracDigits > 0) length += 1 + fracDigits;
  }
  if (intDigits + fracDigits == 0) return 0.0;

  // from_chars is locale-independent (the full stop is always the decimal mark) and
  // correctly rounded however many digits the text carries.
  double value = 0.0;
  const auto [ptr, ec] =
      std::from_chars(rest.data(), rest.data() + length, value, std::chars_format::fixed);
  (void)ptr;
  if (ec == std::errc::result_out_of_range) {
    bool hasWholePart = false;
    for (std::size_t i = 0; i < intDigits; ++i) hasWholePart = hasWholePart || rest[i] != '0';
    // Too large: the largest finite value keeps every later computation finite. Too
    // small: indistinguishable from zero.
    value = hasWholePart ? DBL_MAX : 0.0;
  } else if (ec != std::errc()) {
    value = 0.0;
  }
  if (value == 0.0) return 0.0;  // no negative zero
  return negative ? -value : value;
}

std::string FormatWholeNumber(double value) {
  if (std::isnan(value)) return "0";
  if (std::isinf(value)) value = value > 0 ? DBL_MAX : -DBL_MAX;
  // -0.4 must come out as "0", never "-0"; RoundWhole gives no negative zero.
  const double rounded = RoundWhole(value, Ties::AwayFromZero);
  // Every double of this size is a whole number; fixed notation writes all of its digits
  // (up to 309), so the text reads back as the same number.
  char buffer[DBL_MAX_10_EXP + 8];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, rounded, std::chars_format::fixed, 0);
  if (result.ec != std::errc()) return "0";
  return std::string(buffer, result.ptr);
}

std::string FormatTwoDigits(int64_t value) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, result.ptr);
  const std::size_t signLength = value < 0 ? 1 : 0;
  if (text.size() - signLength < 2) text.insert(signLength, 1, '0');
  return text;
}

double RoundHalfEven(double value) { return RoundWhole(value, Ties::ToEven); }

std::string CategoryFlagsText(const std::array<bool, kCategoryCount>& selected) {
  std::string text(kCategoryCount, '0');
  for (std::size_t i = 0; i < kCategoryCount; ++i) {
    if (selected[i]) text[i] = '1';
  }
  return text;
}

std::string ClearedCategoryFlags() { return std::string(kCategoryCount, '0'); }

}  // namespace corvane
