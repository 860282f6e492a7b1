// Names that are hard on a store, each through the reference store and through the editor's
// Apply, over the real portable store beside other references and the preferences. Each is
// stored and listed exactly as typed, or stored one level deeper (a backslash nests, so the
// next start does not list it), or refused with a message before anything is written; none
// changes any other section.

#include <algorithm>
#include <map>

#include "reliability/reference_values.h"
#include "reliability_fixture.h"

namespace corvane::testing {
namespace {

enum class Outcome { Listed, Nested, Refused };

struct OddName {
  const char* label;
  std::string name;  // UTF-8, as typed
  Outcome outcome;
  const char* message = "";  // part of the editor's message when refused
};

void PrintTo(const OddName& name, std::ostream* out) { *out << name.label; }

std::string Times(const std::string& text, int count) {
  std::string repeated;
  for (int i = 0; i < count; ++i) repeated += text;
  return repeated;
}

const OddName kOddNames[] = {
    {"Backslash", "A\\B", Outcome::Nested},
    {"ParentLevels", "..\\..\\Main", Outcome::Nested},
    {"EmptyLevel", "A\\\\B", Outcome::Refused, "two backslashes in a row"},
    {"LeadingBackslash", "\\A", Outcome::Refused, "must not begin with a backslash"},
    {"TrailingBackslash", "A\\", Outcome::Refused, "must not end with a backslash"},
    {"Characters255", std::string(255, 'n'), Outcome::Listed},
    {"Characters256", std::string(256, 'n'), Outcome::Refused, "longer than 255 characters"},
    {"NonAscii255Characters", Times("\xC3\xBC", 255), Outcome::Listed},
    {"NonAscii256Characters", Times("\xC3\xBC", 256), Outcome::Refused,
     "longer than 255 characters"},
    {"NonAscii",
     "M\xC3\xBCller & S\xC3\xB8n \xE2\x80\x94 Stra\xC3\x9F"
     "e \xE6\x97\xA5\xE6\x9C\xAC",
     Outcome::Listed},
    {"Quotes", "Say \"Hi\" and 'Bye'", Outcome::Listed},
    {"PercentSigns", "100% %s %n %d %%", Outcome::Listed},
    {"DotDot", "..", Outcome::Listed},
    {"LeadingAndTrailingBlanks", "  Office  ", Outcome::Listed},
    {"Empty", "", Outcome::Refused, "Please supply a reference to the new Address Book."},
};

// What the store held before, to compare every other section with afterwards.
struct Snapshot {
  std::vector<std::string> sections;  // below "Address Books", sorted
  std::map<std::string, std::string> paths;
  std::string wizardPreference, defaultFolder;
};

Snapshot Take(SettingsStore& store) {
  Snapshot snapshot;
  ReferenceStore references(store);
  snapshot.sections = store.ListSubsections(kApplication, kAddressBooks);
  std::sort(snapshot.sections.begin(), snapshot.sections.end());
  for (const std::string& name : snapshot.sections)
    snapshot.paths[name] = references.ReadKey(name, "Path");
  snapshot.wizardPreference = references.ReadWizardPreference();
  snapshot.defaultFolder = references.ReadDefaultFolder();
  return snapshot;
}

std::string FirstLevel(const std::string& name) { return name.substr(0, name.find('\\')); }

class OddNames : public StoreWindowTest, public ::testing::WithParamInterface<OddName> {
 protected:
  // Two references, one of them "A" that "A\B" lies below, and both preferences.
  void SetUp() override {
    SaveReference("A", "/data/a/~phone.isd");
    SaveReference("Office", "/data/office/~phone.isd");
    const std::unique_ptr<SettingsStore> store = Reopened();
    store->WriteValue(kApplication, kMainSection, kWizardPreferenceKey, "No");
    store->WriteValue(kApplication, kSettingsSection, kDefaultFolderKey, "/data");
    before_ = Take(*store);
    contents_ = StoreContents(StorePath());
  }

  // The store holds the name as the outcome says, and nothing else changed.
  void ExpectStoredAsItShould(const std::string& path) {
    const OddName& odd = GetParam();
    const std::unique_ptr<SettingsStore> store = Reopened();
    ReferenceStore references(*store);
    Snapshot after = Take(*store);
    if (odd.outcome == Outcome::Refused) {
      EXPECT_EQ(StoreContents(StorePath()), contents_) << "a refused name changed the store";
      return;
    }
    EXPECT_EQ(references.ReadKey(odd.name, "DisplayName"), odd.name);
    EXPECT_EQ(references.ReadKey(odd.name, "Path"), path);
    // Every other section as it was; the new one only where the name puts it.
    std::vector<std::string> expected = before_.sections;
    if (std::find(expected.begin(), expected.end(), FirstLevel(odd.name)) == expected.end()) {
      expected.push_back(FirstLevel(odd.name));
      std::sort(expected.begin(), expected.end());
    }
    EXPECT_EQ(after.sections, expected);
    for (const auto& [name, stored] : before_.paths) EXPECT_EQ(after.paths[name], stored) << name;
    EXPECT_EQ(after.wizardPreference, before_.wizardPreference);
    EXPECT_EQ(after.defaultFolder, before_.defaultFolder);

    // The next start's listing: the references with a phonebook path, the nested one not.
    std::vector<std::string> listed = references.ListReferences();
    std::sort(listed.begin(), listed.end());
    std::vector<std::string> expectedListed = {"A", "Office"};
    if (odd.outcome == Outcome::Listed) expectedListed.push_back(odd.name);
    std::sort(expectedListed.begin(), expectedListed.end());
    EXPECT_EQ(listed, expectedListed);
  }

 private:
  Snapshot before_;
  std::string contents_;
};

TEST_P(OddNames, ThroughTheReferenceStore) {
  const OddName& odd = GetParam();
  {
    const std::unique_ptr<SettingsStore> store = Reopened();
    ReferenceStore references(*store);
    const ReferenceSettings values = TaggedReference(odd.name, "odd");
    if (odd.outcome == Outcome::Refused) {
      try {
        references.WriteEditorReference(values);
        ADD_FAILURE() << "the name was taken";
      } catch (const StoreError& error) {
        EXPECT_STRNE(error.what(), "");
      }
    } else {
      references.WriteEditorReference(values);
    }
  }
  ExpectStoredAsItShould("/phonebooks/odd/~phone.isd");
}

TEST_P(OddNames, ThroughTheEditor) {
  const OddName& odd = GetParam();
  Start();
  main->RunCommand(kModifyCommand);
  ASSERT_EQ(FromQt(Control<QLineEdit>(*main, "DisplayName")->text()), "A");
  Type(Control<QLineEdit>(*main, "DisplayName"), ToQt(odd.name));
  ASSERT_EQ(FromQt(Control<QLineEdit>(*main, "DisplayName")->text()), odd.name);
  Click(Control<QPushButton>(*main, "ApplyNewData"));

  if (odd.outcome == Outcome::Refused) {
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].icon, MessageIcon::Critical);
    EXPECT_NE(FromQt(messages.shown[0].text).find(odd.message), std::string::npos)
        << FromQt(messages.shown[0].text);
    EXPECT_EQ(main->focusWidget(), Control<QLineEdit>(*main, "DisplayName"));
    EXPECT_EQ(ListEntries(), (std::vector<std::string>{"A", "Office"}));
  } else {
    EXPECT_TRUE(messages.shown.empty()) << FromQt(messages.shown.front().text);
    // Listed as typed for the rest of the run, whatever the next start lists.
    EXPECT_EQ(ListEntries(), (std::vector<std::string>{"A", "Office", odd.name}));
  }
  main.reset();
  ExpectStoredAsItShould("/data/a/~phone.isd");
}

INSTANTIATE_TEST_SUITE_P(Names, OddNames, ::testing::ValuesIn(kOddNames),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace corvane::testing
