/*
 * Checks the conversions between what a user picks or types as a search and the short texts kept
 * in the store. Search fields go from a table entry to a two-digit number and back, and reading
 * them uses the lenient number parser that also serves the telephone field. Two rounding rules are
 * kept apart: reading a search field sends halves to the even neighbour, while writing a whole
 * number sends them away from zero. The logic codes and category flags have fixed texts with no
 * tolerance for other spellings. The tests share no state, except that one changes the processor's
 * rounding mode and puts it back.
 */
#include "criteria/search_criteria.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <cfloat>
#include <cmath>
#include <limits>
#include <set>
#include <string>

namespace corvane {
namespace {

// Replaces the index by the entry's text, so that a failed case shows a name. An index outside the
// table would throw at at() and not read past the end.
std::optional<std::string> FoundText(const std::string& stored) {
  const auto index = FindSearchField(stored);
  if (!index) return std::nullopt;
  return SearchFieldTable().at(*index).text;
}

// ---- Search field table -----------------------------------------------------------------

TEST(SearchFieldTable, HoldsSeventyTwoEntriesInAscendingUniqueOrder) {
  const auto& table = SearchFieldTable();
  ASSERT_EQ(table.size(), 72u);
  std::set<std::string> texts;
  for (std::size_t i = 0; i < table.size(); ++i) {
    texts.insert(table[i].text);
    // Strictly ascending numbers also rule out duplicates; the texts need the set for that.
    if (i > 0) EXPECT_LT(table[i - 1].fieldNumber, table[i].fieldNumber) << table[i].text;
  }
  EXPECT_EQ(texts.size(), 72u);
  EXPECT_EQ(table.front().fieldNumber, 0);
  EXPECT_EQ(table.back().fieldNumber, 82);
}

TEST(SearchFieldTable, UnusedFieldNumbersBelongToNoEntry) {
  // The numbers run from 0 to 82, which is 83 values. Taking away 2, 3, 22 and the eight from 35
  // to 42 leaves the 72 entries of the table.
  std::set<int32_t> unused = {2, 3, 22};
  for (int32_t n = 35; n <= 42; ++n) unused.insert(n);
  for (const auto& entry : SearchFieldTable()) {
    EXPECT_EQ(unused.count(entry.fieldNumber), 0u) << entry.text;
  }
}

struct StoredFieldCase {
  std::size_t position;  // list position, counted from 1
  const char* text;
  const char* stored;
};

TEST(SearchFieldTable, EntriesSitAtTheirPositionsAndStoreTheirNumbers) {
  // The rows sit on both sides of each gap, where position and number drift apart. Position 2
  // stores 01 but position 3 stores 04, position 20 stores 21 but 21 stores 23, and position 32
  // stores 34 but 33 stores 43.
  const StoredFieldCase cases[] = {
      {1, "LastName", "00"},
      {2, "Company", "01"},
      {3, "Overlay", "04"},
      {4, "FirstName", "05"},
      {5, "Title", "06"},
      {6, "pAddr1", "07"},
      {11, "pCountry", "12"},
      {12, "sAddr1", "13"},
      {17, "sCountry", "18"},
      {18, "Category", "19"},
      {19, "Prefix", "20"},
      {20, "Suffix", "21"},
      {21, "Custom Field  1", "23"},
      {32, "Custom Field  12", "34"},
      {33, "Phone Label 1", "43"},
      {52, "Phone Label 20", "62"},
      {53, "Phone Number 1", "63"},
      {72, "Phone Number 20", "82"},
  };
  const auto& table = SearchFieldTable();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Fatal, so that a table that is too short ends the test before the index below goes past its
    // end.
    ASSERT_LE(c.position, table.size());
    const auto& entry = table[c.position - 1];
    EXPECT_EQ(entry.text, c.text);
    EXPECT_EQ(StoredSearchField(entry.fieldNumber), c.stored);
  }
}

TEST(SearchFieldTable, EveryStoredEntryIsFoundAgain) {
  const auto& table = SearchFieldTable();
  for (std::size_t i = 0; i < table.size(); ++i) {
    const auto stored = StoredSearchField(table[i].fieldNumber);
    EXPECT_EQ(stored.size(), 2u) << table[i].text;
    // Compares the index and not just success, so two entries that stored the same number would be
    // caught.
    EXPECT_EQ(FindSearchField(stored), std::optional<std::size_t>(i)) << stored;
  }
}

struct FindCase {
  const char* stored;
  const char* expected;  // nullptr: no entry selected
};

TEST(FindSearchField, ReadsTheStoredTextAsARoundedNumber) {
  // The text is read as a number, rounded and then looked up. "4.5" becomes 4, Overlay, and "5.5"
  // becomes 6, Title. "2.5" becomes 2, which no entry has. Empty text selects nothing, whereas
  // text without a number, such as "abc", reads as 0 and selects LastName.
  const FindCase cases[] = {
      {"04", "Overlay"},   {"4", "Overlay"},
      {"  4", "Overlay"},  {"4abc", "Overlay"},
      {"abc", "LastName"},  // no leading number reads as 0
      {" ", "LastName"},   {"-0.4", "LastName"},
      {"0.5", "LastName"},  // halves go to the even neighbour
      {"4.5", "Overlay"},  {"5.5", "Title"},
      {"19", "Category"},  {"82", "Phone Number 20"},
      {"", nullptr},       {"02", nullptr},
      {"22", nullptr},     {"40", nullptr},
      {"2.5", nullptr},  // rounds to 2
      {"83", nullptr},     {"-5", nullptr},
      {"32767", nullptr},  {"32768", nullptr},  // too large for a 16-bit number
      {"-32769", nullptr}, {"99999999999999999999999999999999", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("stored \"") + c.stored + "\"");
    const auto found = FoundText(c.stored);
    if (c.expected == nullptr) {
      // The message is evaluated only when the check fails, that is when there is a value to show.
      EXPECT_FALSE(found.has_value()) << *found;
    } else {
      EXPECT_EQ(found, std::optional<std::string>(c.expected));
    }
  }
}

TEST(FindSearchField, HugeAndLongTextsSelectNothingOrTheirLeadingNumber) {
  EXPECT_FALSE(FindSearchField(std::string(100000, '9')).has_value());
  EXPECT_FALSE(FindSearchField("-" + std::string(100000, '9')).has_value());
  // Leading zeros add length but no size, so the number is still 19; a limit on the count of
  // digits would get this wrong.
  EXPECT_EQ(FoundText(std::string(100000, '0') + "19"), std::optional<std::string>("Category"));
  EXPECT_EQ(FoundText("19" + std::string(100000, 'x')), std::optional<std::string>("Category"));
}

// ---- Number texts -----------------------------------------------------------------------

struct ReadCase {
  const char* text;
  double expected;
};

TEST(ReadAsNumber, ReadsTheLeadingNumber) {
  // Leading spaces are skipped but a tab is not, so "\t7" reads as 0. Reading stops at the first
  // character that does not fit: a second point, a comma or the e of an exponent, which makes
  // "1e3" read as 1. A sign must be followed directly by the number.
  const ReadCase cases[] = {
      {"7abc", 7},    {"  7", 7}, {"\t7", 0},       {"2.5", 2.5}, {"", 0},    {"abc", 0},
      {"-5", -5},     {"+5", 5},  {" -2.5x", -2.5}, {".5", 0.5},  {"5.", 5},  {"007", 7},
      {"1.2.3", 1.2}, {"1,5", 1}, {"1e3", 1},       {"-", 0},     {"- 5", 0}, {".", 0},
      {"-.", 0},      {"7 8", 7}, {"20", 20},       {"0.1", 0.1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReadAsNumber(c.text), c.expected) << '"' << c.text << '"';
  }
}

TEST(ReadAsNumber, NegativeZeroReadsAsPlainZero) {
  for (const char* text : {"-0", "-0.0", "-.000"}) {
    const double value = ReadAsNumber(text);
    EXPECT_EQ(value, 0.0) << text;
    // Needed beside the comparison above, because -0.0 == 0.0 is true. A negative zero that
    // slipped through could later be written as "-0".
    EXPECT_FALSE(std::signbit(value)) << text;
  }
}

TEST(ReadAsNumber, OutOfRangeTextsStayFinite) {
  // 400 digits lie well beyond the largest double, about 1.8e308, so the result is held at that
  // limit with its sign. In the other direction, a 1 after 400 decimal zeros is too small for a
  // double and becomes 0.
  const std::string manyNines(400, '9');
  EXPECT_EQ(ReadAsNumber(manyNines), DBL_MAX);
  EXPECT_EQ(ReadAsNumber("-" + manyNines + ".5"), -DBL_MAX);
  EXPECT_EQ(ReadAsNumber(std::string(1000000, '1')), DBL_MAX);
  EXPECT_EQ(ReadAsNumber("0." + std::string(400, '0') + "1"), 0.0);
  EXPECT_EQ(ReadAsNumber(std::string(1000000, '0') + "7"), 7.0);
  EXPECT_DOUBLE_EQ(ReadAsNumber("0.1" + std::string(100000, '0') + "9"), 0.1);
}

struct FormatCase {
  double value;
  const char* expected;
};

TEST(FormatWholeNumber, RoundsHalvesAwayFromZero) {
  // 0.49999999999999994 is the largest double below one half. Adding 0.5 and cutting off the
  // fraction would turn it into 1, because the sum itself is rounded up. NaN has no digits to
  // write and gives "0".
  const FormatCase cases[] = {
      {0, "0"},
      {-0.0, "0"},
      {-0.4, "0"},  // never "-0"
      {0.49999999999999994, "0"},
      {0.5, "1"},
      {-0.5, "-1"},
      {2.5, "3"},
      {-2.5, "-3"},
      {19, "19"},
      {-6, "-6"},
      {1000000000000000.5, "1000000000000001"},
      {9007199254740992.0, "9007199254740992"},
      {1e20, "100000000000000000000"},
      {std::numeric_limits<double>::quiet_NaN(), "0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatWholeNumber(c.value), c.expected) << c.value;
  }
}

TEST(FormatWholeNumber, HugeValuesAreWrittenInFullAndReadBack) {
  const std::string largest = FormatWholeNumber(DBL_MAX);
  // Written out without an exponent, as the reader would stop at the "e". The largest double has
  // 309 digits, and infinity is written as that same value so that it can be read back.
  EXPECT_EQ(largest.size(), 309u);
  EXPECT_EQ(largest.rfind("17976931348623157", 0), 0u);
  EXPECT_EQ(ReadAsNumber(largest), DBL_MAX);
  EXPECT_EQ(FormatWholeNumber(-DBL_MAX), "-" + largest);
  EXPECT_EQ(FormatWholeNumber(std::numeric_limits<double>::infinity()), largest);
  EXPECT_EQ(FormatWholeNumber(-std::numeric_limits<double>::infinity()), "-" + largest);
}

// The telephone field: the typed number minus one is stored, the stored one plus one shown.
struct EmailFieldCase {
  const char* typed;
  const char* stored;
};

TEST(FormatWholeNumber, TypedTelephoneFieldsAreStoredCountedFromZero) {
  // The subtraction comes before the rounding. "2.5" gives 1.5 and is stored as 2, "0.5" gives
  // -0.5 and is stored as -1, and "0.6" gives -0.4 and is stored as 0. Empty text reads as 0 and
  // so is stored as -1.
  const EmailFieldCase cases[] = {
      {"5", "4"},    {"1", "0"},    {"20", "19"}, {"21", "20"}, {"0", "-1"},
      {"", "-1"},    {"abc", "-1"}, {"-5", "-6"}, {"2.5", "2"}, {"1.5", "1"},
      {"0.5", "-1"}, {"1.4", "0"},  {"0.6", "0"}, {" 3x", "2"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatWholeNumber(ReadAsNumber(c.typed) - 1), c.stored) << '"' << c.typed << '"';
  }
  EXPECT_EQ(FormatWholeNumber(ReadAsNumber("4") + 1), "5");
  EXPECT_EQ(FormatWholeNumber(ReadAsNumber("-1") + 1), "0");
}

TEST(FormatTwoDigits, WritesAtLeastTwoDigits) {
  // The sign does not count as a digit, so -5 becomes "-05". The smallest 64-bit number has no
  // positive counterpart in its type, so simply negating it before writing would overflow.
  const struct {
    int64_t value;
    const char* expected;
  } cases[] = {
      {0, "00"},
      {5, "05"},
      {10, "10"},
      {82, "82"},
      {100, "100"},
      {-5, "-05"},
      {-10, "-10"},
      {std::numeric_limits<int64_t>::max(), "9223372036854775807"},
      {std::numeric_limits<int64_t>::min(), "-9223372036854775808"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatTwoDigits(c.value), c.expected) << c.value;
  }
}

TEST(RoundHalfEven, RoundsHalvesToTheEvenNeighbourInEveryRoundingMode) {
  // 4503599627370497 is 2^52 + 1. From 2^52 on doubles have no fraction, so such values must come
  // back unchanged; adding 0.5 to them could move them to a neighbour.
  const struct {
    double value;
    double expected;
  } cases[] = {
      {0.5, 0},
      {1.5, 2},
      {2.5, 2},
      {3.5, 4},
      {-0.5, 0},
      {-1.5, -2},
      {-2.5, -2},
      {2.4, 2},
      {2.6, 3},
      {-2.6, -3},
      {0.49999999999999994, 0},
      {4503599627370497.0, 4503599627370497.0},
      {1e300, 1e300},
  };
  // The rounding mode belongs to the thread and outlives the test, so it is remembered here and
  // restored after the loop. The loop matters because library functions such as nearbyint follow
  // the current mode.
  const int original = std::fegetround();
  for (const int mode : {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
    ASSERT_EQ(std::fesetround(mode), 0);
    for (const auto& c : cases) {
      EXPECT_EQ(RoundHalfEven(c.value), c.expected) << c.value << " in mode " << mode;
    }
  }
  std::fesetround(original);
  // The table cannot tell -0.0 from 0, since the two compare equal.
  EXPECT_FALSE(std::signbit(RoundHalfEven(-0.5)));
  EXPECT_TRUE(std::isinf(RoundHalfEven(std::numeric_limits<double>::infinity())));
  EXPECT_TRUE(std::isnan(RoundHalfEven(std::numeric_limits<double>::quiet_NaN())));
}

TEST(NumberTexts, EveryShortByteStringReadsAsAFiniteNumber) {
  // Goes through all 65,536 pairs of bytes, including zero bytes and those above 127, which are
  // negative where char is signed.
  std::string text(2, '\0');
  for (int first = 0; first < 256; ++first) {
    for (int second = 0; second < 256; ++second) {
      text[0] = static_cast<char>(first);
      text[1] = static_cast<char>(second);
      const double value = ReadAsNumber(text);
      ASSERT_TRUE(std::isfinite(value)) << first << ',' << second;
      const auto index = FindSearchField(text);
      if (index) ASSERT_LT(*index, SearchFieldTable().size());
      const double written = ReadAsNumber(FormatWholeNumber(value));
      // Writing rounds to the nearest whole number, so reading it back must give a number without
      // a fraction that is at most one half away from the first value.
      ASSERT_EQ(written, std::trunc(written)) << first << ',' << second;
      ASSERT_LE(std::fabs(written - value), 0.5) << first << ',' << second;
    }
  }
}

// ---- Logic ------------------------------------------------------------------------------

TEST(Logic, ListsHoldTheirEntriesInOrder) {
  EXPECT_EQ(ComparisonList(),
            (std::vector<std::string>{"Between", "Contains", "=", ">", "<", "<>"}));
  EXPECT_EQ(MatchList(), (std::vector<std::string>{"All Matches", "Any Match"}));
}

TEST(Logic, DisplayTextsAndCodesConvertBothWays) {
  const struct {
    const char* display;
    const char* code;
    bool matchList;
  } rows[] = {
      {"=", "EQ", false},          {"<", "LT", false},        {">", "GT", false},
      {"<>", "NE", false},         {"Contains", "IN", false}, {"Between", "BT", false},
      {"All Matches", "EM", true}, {"Any Match", "AM", true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.code);
    EXPECT_EQ(LogicCodeFor(row.display), row.code);
    const auto shown = LogicDisplayFor(row.code);
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->displayText, row.display);
    EXPECT_EQ(shown->matchList, row.matchList);
    const auto& list = row.matchList ? MatchList() : ComparisonList();
    // The display text must occur in the list that matchList points to, or a stored code could not
    // be shown as a selection there.
    EXPECT_NE(std::find(list.begin(), list.end(), row.display), list.end());
    EXPECT_EQ(LogicUsesUpperValue(row.code), std::string(row.code) == "BT");
  }
}

TEST(Logic, UnknownTextsConvertToNothing) {
  // Matching is exact in case and spacing. A code is not accepted as a display text, nor a display
  // text as a code: "EQ" fails here and "=" fails below.
  for (const char* display : {"Choose -->", "", "between", " =", "= ", "EQ", "Any match"}) {
    EXPECT_EQ(LogicCodeFor(display), "") << '"' << display << '"';
  }
  for (const char* code : {"XX", "", "eq", "BT ", "=", "Between", "E"}) {
    EXPECT_FALSE(LogicDisplayFor(code).has_value()) << '"' << code << '"';
    EXPECT_FALSE(LogicUsesUpperValue(code)) << '"' << code << '"';
  }
}

// ---- Category flags ---------------------------------------------------------------------

TEST(CategoryFlags, OneCharacterPerCategoryInIndexOrder) {
  std::array<bool, kCategoryCount> selected{};
  EXPECT_EQ(CategoryFlagsText(selected), std::string(24, '0'));
  EXPECT_EQ(ClearedCategoryFlags(), std::string(24, '0'));
  // The first and the last flag show the direction and both ends of the text; an index shifted by
  // one would lose one of them.
  selected[0] = selected[23] = true;
  EXPECT_EQ(CategoryFlagsText(selected), "1" + std::string(22, '0') + "1");
  selected = {};
  // Index 5 puts five zeros before the 1 and leaves 18 after it, 24 characters in all.
  selected[5] = true;
  EXPECT_EQ(CategoryFlagsText(selected), "000001" + std::string(18, '0'));
}

}  // namespace
}  // namespace corvane
