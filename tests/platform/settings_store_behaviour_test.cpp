// What every settings store backend must do as the registry does it: the same table runs
// against the SQLite store natively and against the registry under Wine.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings_store_test_support.h"

namespace corvane {
namespace {

using testing::TestStore;

// Native texts: UTF-8 off Windows, the ANSI code page (Windows-1252 here) on Windows.
#ifdef _WIN32
const std::string kMueller = "M\xFCller Fax";
// The hex escape ends at the L because L is not a hex digit. A letter from A to F in that place
// would be read as part of the escape and change the name.
const std::string kMuellerCapitals = "M\xDCLLER FAX";
#else
// In UTF-8 the small and capital umlaut are two bytes each and differ only in the second, BC
// against 9C. Matching these two names therefore needs case folding beyond ASCII.
const std::string kMueller = "M\xC3\xBCller Fax";
const std::string kMuellerCapitals = "M\xC3\x9CLLER FAX";
#endif
// The longest level a store must take; kRefusedNames holds the same name with 256 characters. It
// stands before kBehaviours because globals of one file are initialised in order of definition,
// and the table copies it.
const std::string k255(255, 'x');

// Handed in as the fallback of the reads, so a missing value shows up as this text and cannot be
// confused with a stored empty one.
constexpr char kDefault[] = "<default>";

// A kDeleteValue step leaves value empty, and a kDeleteSection step leaves key empty too; RunSteps
// does not look at the unused fields.
struct Step {
  enum Kind { kWrite, kDeleteValue, kDeleteSection } kind;
  std::string section, key, value;
};
// An expected text of kDefault means that the value must be missing.
struct Read {
  std::string section, key, expected;
};
// Names the direct children only: after a write to A\B\C, listing A gives B and not C.
struct Listing {
  std::string section;
  std::vector<std::string> expected;
};
// The steps run in order on a fresh store, and only then are the reads and listings checked, so
// these describe the end state. The name becomes part of the test's name, so it must be unique and
// made of letters, digits or underscores.
struct BehaviourCase {
  const char* name;
  std::vector<Step> steps;
  std::vector<Read> reads;
  std::vector<Listing> listings;
};

// The names around "One" in the deletion case are chosen for their byte order. The backslash is
// 5C, and "]" and "^" follow it as 5D and 5E, so a subtree taken as a range of names with too wide
// an end would swallow them. They also fix the order of the listing: "OneX" comes last because x
// as a small letter is 78, while a capital X, 58, would sort before "]".
const BehaviourCase kBehaviours[] = {
    {"MissingReadsGiveTheDefault",
     {},
     {{"Main", "Corvane Wizard", kDefault}, {"Address Books\\Office", "Path", kDefault}},
     {{"Address Books", {}}}},
    {"AnEmptyValueIsAValue",
     {{Step::kWrite, "Address Books\\Office", "SearchField", ""}},
     {{"Address Books\\Office", "SearchField", ""}, {"Address Books\\Office", "Path", kDefault}},
     {}},
    {"WritingAgainReplaces",
     {{Step::kWrite, "Main", "Corvane Wizard", "Yes"},
      {Step::kWrite, "Main", "Corvane Wizard", "No"}},
     {{"Main", "Corvane Wizard", "No"}},
     {}},
    {"NamesMatchWithoutCaseAndKeepTheFirstCase",
     {{Step::kWrite, "Address Books\\Fax Office", "Path", "first"},
      {Step::kWrite, "ADDRESS BOOKS\\fax office", "PATH", "second"},
      {Step::kWrite, kMueller, "Path", "umlaut"},
      {Step::kWrite, kMuellerCapitals, "path", "umlaut again"}},
     {{"address books\\FAX OFFICE", "path", "second"}, {kMueller, "Path", "umlaut again"}},
     {{"Address Books", {"Fax Office"}}, {"address books", {"Fax Office"}}}},
    {"EveryLevelExistsOnceAValueBelowIsWritten",
     {{Step::kWrite, "A\\B\\C", "Key", "deep"}},
     {{"A\\B\\C", "Key", "deep"}, {"A\\B", "Key", kDefault}, {"A", "Key", kDefault}},
     {{"A", {"B"}}, {"A\\B", {"C"}}, {"A\\B\\C", {}}}},
    // Wine's order: names compared as small letters, so "_" comes before every letter.
    {"SubsectionsListSortedWithoutRegardToCase",
     {{Step::kWrite, "Address Books\\beta", "Path", "1"},
      {Step::kWrite, "Address Books\\_under", "Path", "2"},
      {Step::kWrite, "Address Books\\Delta", "Path", "3"},
      {Step::kWrite, "Address Books\\" + kMueller, "Path", "4"},
      {Step::kWrite, "Address Books\\Mz", "Path", "5"},
      {Step::kWrite, "Address Books\\Alpha", "Path", "6"},
      {Step::kWrite, "Address Books\\Alpha\\Inner", "Path", "7"}},
     {},
     {{"Address Books", {"_under", "Alpha", "beta", "Delta", "Mz", kMueller}}}},
    {"DeletingASectionTakesItsSubtreeAndNoSibling",
     {{Step::kWrite, "Address Books\\One", "Path", "a"},
      {Step::kWrite, "Address Books\\One\\Inner", "Path", "b"},
      {Step::kWrite, "Address Books\\One Two", "Path", "c"},
      {Step::kWrite, "Address Books\\OneX", "Path", "d"},
      {Step::kWrite, "Address Books\\One]", "Path", "e"},
      {Step::kWrite, "Address Books\\One^", "Path", "f"},
      {Step::kDeleteSection, "Address Books\\one", "", ""}},
     {{"Address Books\\One", "Path", kDefault},
      {"Address Books\\One\\Inner", "Path", kDefault},
      {"Address Books\\One Two", "Path", "c"},
      {"Address Books\\One]", "Path", "e"}},
     {{"Address Books", {"One Two", "One]", "One^", "OneX"}}, {"Address Books\\One", {}}}},
    {"DeletingAValueKeepsTheRest",
     {{Step::kWrite, "Address Books\\Office", "SearchLogic", "BT"},
      {Step::kWrite, "Address Books\\Office", "SearchValueTwo", "Z"},
      {Step::kDeleteValue, "Address Books\\office", "searchvaluetwo", ""}},
     {{"Address Books\\Office", "SearchValueTwo", kDefault},
      {"Address Books\\Office", "SearchLogic", "BT"}},
     {{"Address Books", {"Office"}}}},
    {"DeletingWhatIsMissingDoesNothing",
     {{Step::kWrite, "Address Books\\Office", "Path", "kept"},
      {Step::kDeleteValue, "Address Books\\Office", "Nothing", ""},
      {Step::kDeleteValue, "Address Books\\Nowhere", "Path", ""},
      {Step::kDeleteSection, "Address Books\\Nowhere", "", ""}},
     {{"Address Books\\Office", "Path", "kept"}},
     {{"Address Books", {"Office"}}}},
    {"ALevelOf255CharactersIsTaken",
     {{Step::kWrite, "Address Books\\" + k255, "Path", "long"}},
     {{"Address Books\\" + k255, "Path", "long"}},
     {{"Address Books", {k255}}}},
    {"NonAsciiNamesAndValuesRoundTrip",
     {{Step::kWrite, "Address Books\\" + kMueller, "DisplayName", kMueller}},
     {{"Address Books\\" + kMueller, "DisplayName", kMueller}},
     {{"Address Books", {kMueller}}}},
};

class StoreBehaviour : public ::testing::TestWithParam<BehaviourCase> {
 protected:
  // The steps one call each, or with each run of writes and deletes of one section (as
  // spelled) through one section writer, whose reads must then agree with the store's.
  void RunSteps(bool throughSectionWriter) {
    const std::vector<Step>& steps = GetParam().steps;
    // The header has no increment because a section writer may use up several steps in one pass.
    // Each branch must advance i itself, or the loop never ends.
    for (std::size_t i = 0; i < steps.size();) {
      const Step& first = steps[i];
      // Deleting a section goes straight to the store in both modes, and it also ends a writer's
      // run.
      if (first.kind == Step::kDeleteSection) {
        store.DeleteSection(app, first.section);
        ++i;
      } else if (!throughSectionWriter) {
        if (first.kind == Step::kWrite) {
          store.WriteValue(app, first.section, first.key, first.value);
        } else {
          store.DeleteValue(app, first.section, first.key);
        }
        ++i;
      } else {
        // The callback advances the outer i by reference, so this relies on WriteSection running
        // it before returning.
        store.WriteSection(app, first.section, [&](SectionWriter& values) {
          // Sections are compared exactly, case included. In DeletingAValueKeepsTheRest the two
          // writes to "Office" share one writer, and the delete spelled "office" gets a second
          // one.
          for (; i < steps.size() && steps[i].kind != Step::kDeleteSection &&
                 steps[i].section == first.section;
               ++i) {
            if (steps[i].kind == Step::kWrite) {
              values.Write(steps[i].key, steps[i].value);
            } else {
              values.Delete(steps[i].key);
            }
            // Compared while the writer is still open, so the store must already show the step
            // just made. This proves only that both agree; whether the value is right is left to
            // CheckReadsAndListings.
            EXPECT_EQ(values.Read(steps[i].key, kDefault),
                      store.ReadValue(app, first.section, steps[i].key, kDefault))
                << first.section << " / " << steps[i].key;
          }
        });
      }
    }
  }
  void CheckReadsAndListings() {
    for (const Read& read : GetParam().reads) {
      EXPECT_EQ(store.ReadValue(app, read.section, read.key, kDefault), read.expected)
          << read.section << " / " << read.key;
    }
    for (const Listing& listing : GetParam().listings) {
      // Whole vectors are compared, so order, spelling and duplicates count as well as the names.
      EXPECT_EQ(store.ListSubsections(app, listing.section), listing.expected) << listing.section;
    }
  }

  // Must stay declared before store and app: members are initialised in this order, and both
  // references come from it.
  TestStore test;
  SettingsStore& store = test.Store();
  const std::string& app = test.Application();
};

TEST_P(StoreBehaviour, AsTheRegistryDoes) {
  RunSteps(false);
  CheckReadsAndListings();
}

// The expectations are the same as for single calls, so grouping the steps must not change the end
// state.
TEST_P(StoreBehaviour, AsTheRegistryDoesThroughASectionWriter) {
  RunSteps(true);
  CheckReadsAndListings();
}

INSTANTIATE_TEST_SUITE_P(Backend, StoreBehaviour, ::testing::ValuesIn(kBehaviours),
                         [](const auto& info) { return std::string(info.param.name); });

// The application is a code that the test translates: empty stands for the test's own application,
// "-" for an empty name, and other texts for the own name with a backslash added.
struct RefusedName {
  const char* name;
  std::string application, section;
};

// The zero character case gives its length, 13 + 1 + 4 = 18, because a plain literal would end at
// the zero and leave the valid name "Address Books".
const RefusedName kRefusedNames[] = {
    {"TrailingBackslash", "", "Address Books\\"},
    {"LeadingBackslash", "", "\\Address Books"},
    {"EmptyLevel", "", "Address Books\\\\Keep"},
    {"EmptySection", "", ""},
    {"LevelOf256Characters", "", "Address Books\\" + std::string(256, 'x')},
    {"ZeroCharacter", "", std::string("Address Books\0Keep", 18)},
    {"EmptyApplication", "-", "Address Books"},
    {"ApplicationWithTrailingBackslash", "-\\", "Address Books"},
};

class RefusedNames : public ::testing::TestWithParam<RefusedName> {};

// A name the store cannot take is refused outright, never mapped onto another section:
// "Address Books\" must not delete every reference.
TEST_P(RefusedNames, AreRefusedAndChangeNothing) {
  TestStore test;
  SettingsStore& store = test.Store();
  const std::string& app = test.Application();
  // The value at risk: dropping the empty level from "Address Books\\Keep", for example, would
  // lead to exactly this section.
  store.WriteValue(app, "Address Books\\Keep", "Path", "kept");
  const RefusedName& refused = GetParam();
  const std::string application = refused.application.empty()  ? app
                                  : refused.application == "-" ? std::string()
                                                               : app + "\\";
  EXPECT_THROW(store.WriteValue(application, refused.section, "Path", "x"), StoreError);
  EXPECT_THROW(store.DeleteValue(application, refused.section, "Path"), StoreError);
  EXPECT_THROW(store.DeleteSection(application, refused.section), StoreError);
  // The callback writes too, so the test passes whether the refusal comes when the section is
  // opened or at the write inside it.
  EXPECT_THROW(store.WriteSection(application, refused.section,
                                  [](SectionWriter& values) { values.Write("Path", "x"); }),
               StoreError);
  // Reads do not throw for a refused name; they answer as for a missing section.
  EXPECT_EQ(store.ReadValue(application, refused.section, "Path", kDefault), kDefault);
  EXPECT_TRUE(store.ListSubsections(application, refused.section).empty());

  EXPECT_EQ(store.ReadValue(app, "Address Books\\Keep", "Path", kDefault), "kept");
  // Exactly one child also shows that no shortened or altered form of the refused name was created
  // beside it.
  EXPECT_EQ(store.ListSubsections(app, "Address Books"), std::vector<std::string>{"Keep"});
}

INSTANTIATE_TEST_SUITE_P(Backend, RefusedNames, ::testing::ValuesIn(kRefusedNames),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StoreErrors, SayWhichNameWasRefused) {
  TestStore test;
  // Caught by hand because the message itself is checked, which EXPECT_THROW does not offer.
  try {
    test.Store().DeleteSection(test.Application(), "Address Books\\");
    FAIL() << "no error";
  } catch (const StoreError& error) {
    // The searched name includes its trailing backslash, so a message that quotes it trimmed
    // fails. The next check wants the reason in words as well.
    EXPECT_NE(std::string(error.what()).find("Address Books\\"), std::string::npos) << error.what();
    EXPECT_NE(std::string(error.what()).find("backslash"), std::string::npos) << error.what();
  }
}

}  // namespace
}  // namespace corvane
