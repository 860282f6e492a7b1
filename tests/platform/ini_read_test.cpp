// One table of INI reads. In the Windows build it runs against the Windows routines and our
// portable reader alike, so every expected value below is what the real routines return.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ini_files.h"
#include "platform/ini_test_files.h"

namespace corvane {
namespace {

using testing::IniImplementation;
using testing::IniImplementations;
using testing::TempFolder;
using testing::Visible;
using testing::WriteBytes;
using namespace std::string_literals;

const std::string k100 =
    "0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567"
    "890123456789";
// An 81-byte buffer holds 80 characters and the ending zero, so this is what the cut rows expect
// of k100. It must stay below k100 and above kReadCases: the three are initialized in order of
// definition, and one used too early would not be constructed yet.
const std::string k80 = k100.substr(0, 80);

struct ReadCase {
  const char* name;
  std::string content;  // no file at all when missingFile
  std::string section;
  std::string key;
  std::string defaultValue;
  // Counts the ending zero: 5 leaves room for "quot", and 1 or 0 for no character.
  std::size_t bufferSize;
  std::string expected;
  bool missingFile = false;
};

// Vertical tab, form feed and byte 0x1a count as blanks too, as the Blanks entry shows. The space
// before that name also ends the hex escape; without it the compiler would read the B as one more
// hex digit.
const std::string kNames =
    "[Sec]\r\nKey=Value\r\n  Spaced  =  some value  \r\n"
    "\t\x0b Blanks \x0c\x1a=\x1a\t v \x0b\x0c\r\n"
    "Equals=a=b=c\r\nNoValue\r\n;comment=cv\r\n; semi = sv \r\n";
// q7 pins the order of steps: outer blanks go first, then one matching pair of quotes, which
// leaves the blanks inside. In q6 the same character is both first and last, and must not pass for
// a pair.
const std::string kQuotes =
    "[Q]\r\nq1=\"quoted\"\r\nq2='single'\r\nq3=\"unbalanced\r\nq4=\"x'\r\nq5=\"\"\r\nq6=\"\r\n"
    "q7= \" in \" \r\nq8=\"a\"b\"\r\n";
// [Sec5 has no closing bracket, so Sec4 goes on and k=5 is a second k in it, hidden behind k=4.
// [Sec6=x lands in Sec4 as well, with the key "[Sec6" and the value x.
const std::string kHeaders =
    "pre=0\r\n  [Sec2]  junk\r\nk=2\r\n[Sec3] x]\r\nk=3\r\n[ Sec4 ]\r\nk=4\r\n[Sec5\r\nk=5\r\n"
    "[Sec6=x\r\n";
// [a] matches [A] without regard to case, so a lookup stops at the first of them and j, present
// only in the second, reads as the default. If the two blank lines counted as entries with an
// empty key, they would hide "=after blank".
const std::string kDuplicates =
    "[A]\r\nk=1\r\nk=2\r\nshadowed\r\nshadowed=x\r\n\r\n  \r\n=after blank\r\n"
    "[a]\r\nk=3\r\nj=4\r\n";

// A default loses its trailing spaces, but one made only of spaces keeps one, so three read as
// one. The s suffix on the rows with \0 keeps the full length of the literal; without it the
// string would end at the zero and the j entry would be lost.
const ReadCase kReadCases[] = {
    {"ExactNames", kNames, "Sec", "Key", "def", 81, "Value"},
    {"NamesIgnoreLetterCase", kNames, "sEC", "KEY", "def", 81, "Value"},
    {"BlanksAroundQueriedNames", kNames, " Sec ", "\tKey  ", "def", 81, "Value"},
    {"BlanksAroundNamesAndValues", kNames, "Sec", "Spaced", "def", 81, "some value"},
    {"EveryKindOfBlank", kNames, "Sec", "Blanks", "def", 81, "v"},
    {"ValueHoldsEquals", kNames, "Sec", "Equals", "def", 81, "a=b=c"},
    {"EntryWithoutEqualsReadsAsDefault", kNames, "Sec", "NoValue", "def", 81, "def"},
    {"SemicolonLineIsAnEntry", kNames, "Sec", ";comment", "def", 81, "cv"},
    {"SemicolonEntryWithBlanks", kNames, "Sec", "; semi", "def", 81, "sv"},
    {"DoubleQuotesRemoved", kQuotes, "Q", "q1", "def", 81, "quoted"},
    {"SingleQuotesRemoved", kQuotes, "Q", "q2", "def", 81, "single"},
    {"UnbalancedQuoteKept", kQuotes, "Q", "q3", "def", 81, "\"unbalanced"},
    {"MismatchedQuotesKept", kQuotes, "Q", "q4", "def", 81, "\"x'"},
    {"EmptyQuotes", kQuotes, "Q", "q5", "def", 81, ""},
    {"LoneQuoteKept", kQuotes, "Q", "q6", "def", 81, "\""},
    {"BlanksInsideQuotesKept", kQuotes, "Q", "q7", "def", 81, " in "},
    {"OnlyTheOuterQuotesGo", kQuotes, "Q", "q8", "def", 81, "a\"b"},
    {"EntriesBeforeFirstHeader", kHeaders, "", "pre", "def", 81, "0"},
    {"TextAfterHeaderIgnored", kHeaders, "Sec2", "k", "def", 81, "2"},
    {"HeaderEndsAtLastBracket", kHeaders, "Sec3] x", "k", "def", 81, "3"},
    {"HeaderUpToFirstBracketIsNoSection", kHeaders, "Sec3", "k", "def", 81, "def"},
    {"BlanksInsideBracketsIgnored", kHeaders, "Sec4", "k", "def", 81, "4"},
    {"UnclosedHeaderOpensNoSection", kHeaders, "Sec5", "k", "def", 81, "def"},
    {"UnclosedHeaderIsAnEntry", kHeaders, "Sec4", "[Sec6", "def", 81, "x"},
    {"FirstOfDuplicateKeysWins", kDuplicates, "A", "k", "def", 81, "1"},
    {"FirstOfDuplicateSectionsOnly", kDuplicates, "a", "j", "def", 81, "def"},
    {"EntryWithoutEqualsShadowsLaterOne", kDuplicates, "A", "shadowed", "def", 81, "def"},
    {"BlankLinesAreNoEntries", kDuplicates, "A", "", "def", 81, "after blank"},
    {"CrLineEnds", "[A]\rk=cr\r[B]\rj=cr2", "B", "j", "def", 81, "cr2"},
    {"LfLineEnds", "[A]\nk=lf\n[B]\nj=lf2\n", "B", "j", "def", 81, "lf2"},
    {"MixedLineEnds", "[A]\nk=lf\n[B]\r\nj=mix\r[C]\nl=last", "B", "j", "def", 81, "mix"},
    {"NoFinalLineEnd", "[A]\nk=lf\n[C]\nl=last", "C", "l", "def", 81, "last"},
    {"ByteOrderMarkSkipped", "\xEF\xBB\xBF[A]\r\nk=bom\r\n", "A", "k", "def", 81, "bom"},
    {"ByteOrderMarkBeforeFirstEntry", "\xEF\xBB\xBFk=first\r\n[A]\r\n", "", "k", "def", 81,
     "first"},
    {"ZeroEndsValue", "[A]\r\nk=v\0w\r\nj=after\r\n"s, "A", "k", "def", 81, "v"},
    {"EntryAfterZero", "[A]\r\nk=v\0w\r\nj=after\r\n"s, "A", "j", "def", 81, "after"},
    {"MissingFile", "", "A", "k", "fallback", 81, "fallback", true},
    {"MissingSection", "[A]\r\nk=1\r\n", "B", "k", "fallback", 81, "fallback"},
    {"MissingKey", "[A]\r\nk=1\r\n", "A", "j", "fallback", 81, "fallback"},
    {"EmptyFile", "", "A", "k", "fallback", 81, "fallback"},
    {"DefaultLosesTrailingSpaces", "", "A", "k", "  def  ", 81, "  def", true},
    {"DefaultKeepsOneSpace", "[A]\r\n", "A", "k", "   ", 81, " "},
    {"DefaultKeepsTrailingTab", "[A]\r\n", "A", "k", " def\t ", 81, " def\t"},
    {"LongValueCut", "[A]\r\nk=" + k100 + "\r\n", "A", "k", "def", 81, k80},
    {"LongQuotedValueCut", "[A]\r\nk=\"" + k100 + "\"\r\n", "A", "k", "def", 81, k80},
    {"LongDefaultCut", "[A]\r\n", "A", "none", k100, 81, k80},
    {"QuotesGoBeforeTheCut", "[A]\r\nk=\"quoted\"\r\n", "A", "k", "def", 5, "quot"},
    {"BufferOfOne", "[A]\r\nk=v\r\n", "A", "k", "def", 1, ""},
    {"BufferOfZero", "[A]\r\nk=v\r\n", "A", "k", "def", 0, ""},
};

class IniReadTest : public ::testing::TestWithParam<std::tuple<IniImplementation, ReadCase>> {};

TEST_P(IniReadTest, ReadsAsTheWindowsRoutines) {
  const auto& [implementation, read] = GetParam();
  TempFolder folder;
  // A file of its own per case: the Windows routines keep the last file they read cached.
  const std::string file = folder.File(std::string(read.name) + ".ini");
  // With nothing written the path names no file, a different case from a file with empty content.
  if (!read.missingFile) WriteBytes(file, read.content);
  const std::unique_ptr<IniFiles> ini = implementation.make();
  EXPECT_EQ(
      Visible(ini->ReadString(file, read.section, read.key, read.defaultValue, read.bufferSize)),
      Visible(read.expected))
      << "file: " << Visible(read.content);
}

// Each row is paired with each implementation, so it runs twice in the Windows build and once
// elsewhere.
INSTANTIATE_TEST_SUITE_P(Cases, IniReadTest,
                         ::testing::Combine(::testing::ValuesIn(IniImplementations()),
                                            ::testing::ValuesIn(kReadCases)),
                         [](const ::testing::TestParamInfo<IniReadTest::ParamType>& info) {
                           // Google Test takes only letters, digits and underscores here and needs
                           // unique names, so the name fields must keep to that. One result is
                           // Portable_ExactNames.
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  std::get<1>(info.param).name;
                         });

}  // namespace
}  // namespace corvane
