// The reference store: the order in which each writer writes its values (the provider may
// read between any two), the SearchValueTwo rule, the names it refuses, the start-up
// listing and its filter, and the two preferences.

#include "store/reference_store.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "support/memory_settings_store.h"
#include "support/temp_folder.h"

#ifndef _WIN32
#include <unistd.h>

#include <filesystem>
#endif

namespace corvane {
namespace {

using Call = testing::MemorySettingsStore::Call;

// The memory store, with the groups marked in its log.
class LoggingStore : public testing::MemorySettingsStore {
 public:
  // Calls work directly and never the base class's WriteGroup, so the log gets exactly one marker
  // on each side of whatever the work logs. If the work throws, the exception passes through and
  // no EndGroup is logged.
  void WriteGroup(const std::function<void()>& work) override {
    log.push_back({"BeginGroup", "", "", ""});
    work();
    log.push_back({"EndGroup", "", "", ""});
  }
};

// Flattens each logged call into one string, so that a failed comparison prints readable lines.
// Empty sections and keys are left out, which reduces a group marker to its bare name.
std::vector<std::string> Lines(const std::vector<Call>& log) {
  std::vector<std::string> lines;
  for (const Call& call : log) {
    std::string line = call.operation;
    if (!call.section.empty()) line += " " + call.section;
    if (!call.key.empty()) line += " " + call.key;
    // Only a Write shows its value, and it keeps the equals sign even when the value is empty:
    // writing "" to SearchField ends in "SearchField=", which cannot be mistaken for a call
    // without a value.
    if (call.operation == "Write") line += "=" + call.value;
    lines.push_back(line);
  }
  return lines;
}

// The whole log is compared, so a missing, additional or reordered write fails, and so does one
// that falls outside the two markers. A change to the writer's order has to be made here as well.
TEST(ReferenceWriters, TheWizardWritesItsNineValuesInOrderInOneGroup) {
  LoggingStore store;
  ReferenceStore references(store);
  references.WriteWizardReference("Office Fax", "C:\\Nimbra\\~phone.isd", "3", "F L");
  const std::vector<std::string> expected = {
      "BeginGroup",
      "Write Address Books\\Office Fax DisplayName=Office Fax",
      "Write Address Books\\Office Fax Path=C:\\Nimbra\\~phone.isd",
      "Write Address Books\\Office Fax EmailField=3",
      "Write Address Books\\Office Fax EmailType=SMTP",
      "Write Address Books\\Office Fax DisplayNameFormat=F L",
      "Write Address Books\\Office Fax SearchField=",
      "Write Address Books\\Office Fax SearchValue=",
      "Write Address Books\\Office Fax SearchLogic=",
      "Write Address Books\\Office Fax OmitBlankAddresses=N",
      "EndGroup",
  };
  EXPECT_EQ(Lines(store.log), expected);
}

// The wizard refuses only listed names, so it can finish onto an unlisted section: its
// nine values are replaced and its SearchValueTwo stays.
TEST(ReferenceWriters, TheWizardLeavesSearchValueTwoAlone) {
  LoggingStore store;
  store.Put("Address Books\\Hidden", "SearchLogic", "BT");
  store.Put("Address Books\\Hidden", "SearchValueTwo", "M");
  store.Put("Address Books\\Hidden", "Path", "C:\\elsewhere.dat");
  ReferenceStore references(store);
  references.WriteWizardReference("Hidden", "C:\\Nimbra\\~phone.isd", "0", "L, F");
  EXPECT_EQ(store.ReadValue("NIMBRA", "Address Books\\Hidden", "SearchValueTwo", ""), "M");
  // The default "?" tells an emptied SearchLogic from a missing one: a missing key would come back
  // as "?", while the wizard's write gives "".
  EXPECT_EQ(store.ReadValue("NIMBRA", "Address Books\\Hidden", "SearchLogic", "?"), "");
  EXPECT_EQ(store.ReadValue("NIMBRA", "Address Books\\Hidden", "Path", ""),
            "C:\\Nimbra\\~phone.isd");
}

// One starting state and logic for the editor's writer. stepNine holds the log lines expected
// between SearchLogic and OmitBlankAddresses, and is empty when the writer should leave
// SearchValueTwo untouched.
struct EditorCase {
  const char* name;
  const char* logic;
  const char* storedValueTwo;  // nullptr: the key is missing
  std::vector<std::string> stepNine;
  const char* valueTwoAfter;  // nullptr: the key is missing
};

// The upper bound handed to the writer is "Q" in each case; logic and the stored value decide its
// fate. BT replaces "A" with "Q", EQ deletes "A", and EQ over a stored "" does nothing, so the
// empty key remains. A missing key is likewise not deleted a second time.
const EditorCase kEditorCases[] = {
    {"BetweenWritesTheUpperBound",
     "BT",
     "A",
     {"Write Address Books\\Office SearchValueTwo=Q"},
     "Q"},
    {"OtherLogicDeletesAStoredUpperBound",
     "EQ",
     "A",
     {"DeleteValue Address Books\\Office SearchValueTwo"},
     nullptr},
    {"OtherLogicKeepsAnEmptyUpperBound", "EQ", "", {}, ""},
    {"OtherLogicWithoutUpperBoundWritesNothing", "LT", nullptr, {}, nullptr},
    {"NoLogicDeletesAStoredUpperBound",
     "",
     "A",
     {"DeleteValue Address Books\\Office SearchValueTwo"},
     nullptr},
};

class EditorApply : public ::testing::TestWithParam<EditorCase> {};

TEST_P(EditorApply, WritesTheTenValuesInOrder) {
  const EditorCase& c = GetParam();
  LoggingStore store;
  // A null pointer skips the Put and leaves the key missing, whereas "" stores an empty key. The
  // writer treats both as nothing to delete, but the state afterwards differs, so the cases keep
  // them apart.
  if (c.storedValueTwo) store.Put("Address Books\\Office", "SearchValueTwo", c.storedValueTwo);
  ReferenceStore references(store);
  // The fields are filled by position, so their order in ReferenceSettings matters here. EmailType
  // is given as X400 on purpose: the expected SMTP below then shows that the writer ignores the
  // caller's value.
  ReferenceSettings values{
      "Office", "C:\\Nimbra\\~phone.isd", "0", "X400", "L, F", "05", "Smith", c.logic, "Q", "Y"};
  references.WriteEditorReference(values);

  std::vector<std::string> expected = {
      "BeginGroup",
      "Write Address Books\\Office DisplayName=Office",
      "Write Address Books\\Office Path=C:\\Nimbra\\~phone.isd",
      "Write Address Books\\Office EmailField=0",
      "Write Address Books\\Office EmailType=SMTP",  // whatever the caller passed
      "Write Address Books\\Office DisplayNameFormat=L, F",
      "Write Address Books\\Office SearchField=05",
      "Write Address Books\\Office SearchValue=Smith",
      "Write Address Books\\Office SearchLogic=" + std::string(c.logic),
  };
  // The variable step goes in before OmitBlankAddresses, which comes last in each case. For EQ
  // over an empty upper bound nothing is inserted, and SearchLogic is followed directly by
  // OmitBlankAddresses.
  expected.insert(expected.end(), c.stepNine.begin(), c.stepNine.end());
  expected.push_back("Write Address Books\\Office OmitBlankAddresses=Y");
  expected.push_back("EndGroup");
  EXPECT_EQ(Lines(store.log), expected);
  // HasKey is needed because ReadValue with the default "" gives the same answer for a missing key
  // and for an empty one.
  EXPECT_EQ(store.HasKey("Address Books\\Office", "SearchValueTwo"), c.valueTwoAfter != nullptr);
  if (c.valueTwoAfter) {
    EXPECT_EQ(store.ReadValue("NIMBRA", "Address Books\\Office", "SearchValueTwo", ""),
              c.valueTwoAfter);
  }
}

INSTANTIATE_TEST_SUITE_P(SearchValueTwo, EditorApply, ::testing::ValuesIn(kEditorCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Both rounds use the same store, and "Q" is stored in each. In the EQ round an empty
// SearchValueTwo therefore comes from the reading rule and not from a missing key. Path is never
// stored, so it reads as "".
TEST(ReferenceReading, ReadsTheTenKeysAndTheUpperBoundOnlyForBetween) {
  testing::MemorySettingsStore store;
  for (const char* logic : {"BT", "EQ"}) {
    store.Put("Address Books\\Office", "SearchLogic", logic);
    store.Put("Address Books\\Office", "SearchValueTwo", "Q");
    store.Put("Address Books\\Office", "EmailField", "19");
    const ReferenceSettings values = ReferenceStore(store).ReadReference("Office");
    EXPECT_EQ(values.SearchLogic, logic);
    EXPECT_EQ(values.SearchValueTwo, std::string(logic) == "BT" ? "Q" : "");
    EXPECT_EQ(values.EmailField, "19");
    EXPECT_EQ(values.Path, "");
  }
}

// Names that cannot be a section never reach the store; "Address Books\" on its own would
// name every reference.
TEST(ReferenceNames, RefusedNamesReachNoStoreOperation) {
  // The names are empty, end in a backslash, start with one, hold two in a row (the literal's four
  // are two characters), or are 256 characters long. Each backslash case would leave an empty
  // level in the section path.
  for (const std::string& name : {std::string(), std::string("Office\\"), std::string("\\Office"),
                                  std::string("A\\\\B"), std::string(256, 'n')}) {
    LoggingStore store;
    // Put seeds the store without a log entry; the check for an empty log below relies on that.
    // Keep is there to be lost if a refused delete were to reach the parent section.
    store.Put("Address Books\\Keep", "Path", "C:\\Nimbra\\~phone.isd");
    ReferenceStore references(store);
    EXPECT_THROW(references.DeleteReference(name), StoreError) << name;
    EXPECT_THROW(references.WriteWizardReference(name, "C:\\~phone.isd", "0", "F L"), StoreError);
    ReferenceSettings values;
    values.DisplayName = name;
    EXPECT_THROW(references.WriteEditorReference(values), StoreError);
    EXPECT_TRUE(store.log.empty()) << name;
    EXPECT_EQ(references.ListReferences(), std::vector<std::string>{"Keep"});
  }
}

// A registry file writes the name into the line of its key, so a name with a line break or
// another control character is never written, while one stored so before stays removable.
TEST(ReferenceNames, ControlCharactersAreRefusedForWritesButNotForRemoval) {
  const std::string injected = "X\r\n[HKEY_CURRENT_USER]\r\n\"Evil\"=\"1\"\r\n";
  // A hex escape takes in each hex digit that follows it, so the escapes in these names stand at
  // the end or before a character that is not one. Mind this when adding a name: "\x01b" would be
  // a single character.
  std::vector<std::string> names = {injected, "tab\there", "a\x01", "del\x7f"};
#ifndef _WIN32
  // UTF-8: a C1 control, and a byte that is no character at all.
  names.insert(names.end(), {"next\xc2\x85line", "bad \xff byte"});
#endif
  for (const std::string& name : names) {
    LoggingStore store;
    ReferenceStore references(store);
    EXPECT_NE(ReferenceStore::NameProblem(name), "") << name;
    EXPECT_THROW(references.WriteWizardReference(name, "C:\\~phone.isd", "0", "F L"), StoreError);
    ReferenceSettings values;
    values.DisplayName = name;
    EXPECT_THROW(references.WriteEditorReference(values), StoreError);
    EXPECT_TRUE(store.log.empty()) << name;
    // The store holds no such reference, so this shows two things: the name passes the check made
    // for removal, and deleting a missing section is no error.
    EXPECT_NO_THROW(references.DeleteReference(name));
  }
  EXPECT_EQ(ReferenceStore::NameProblem(injected),
            "The name must not hold a line break, a tab or another control character.");
#ifndef _WIN32
  EXPECT_EQ(ReferenceStore::NameProblem("bad \xff byte"),
            "The name holds bytes that are not text.");
#endif
  // An empty answer means the name is acceptable. Bytes above 0x7F, quotes, tildes, brackets and
  // spaces are allowed; \xc3\xa9 is one accented letter in UTF-8.
  EXPECT_EQ(ReferenceStore::NameProblem("Caf\xc3\xa9 \"Ost\" ~ [1]"), "");
}

TEST(ReferenceNames, ABackslashNestsTheReferenceOneLevelDeeper) {
  testing::MemorySettingsStore store;
  ReferenceStore references(store);
  references.WriteWizardReference("A\\B", "C:\\Nimbra\\~phone.isd", "0", "F L");
  EXPECT_EQ(store.ReadValue("NIMBRA", "Address Books\\A\\B", "DisplayName", ""), "A\\B");
  // Only A is enumerated, and A has no Path.
  EXPECT_TRUE(references.ListReferences().empty());
  // The nested write has created A as a parent. The empty listing above therefore comes from the
  // filter dropping A, not from an enumeration that found nothing.
  EXPECT_TRUE(store.HasSection("Address Books\\A"));
}

TEST(ReferenceWriters, StoreFailuresComeBackToTheCaller) {
  testing::MemorySettingsStore store;
  // The flag has to make deletions fail too: without it, DeleteReference on a missing section
  // succeeds, so the throw expected for it below can come only from the refusal.
  store.refuseWrites = true;
  ReferenceStore references(store);
  EXPECT_THROW(references.WriteWizardReference("Office", "C:\\~phone.isd", "0", "F L"), StoreError);
  ReferenceSettings values;
  values.DisplayName = "Office";
  EXPECT_THROW(references.WriteEditorReference(values), StoreError);
  EXPECT_THROW(references.DeleteReference("Office"), StoreError);
  EXPECT_THROW(references.WriteWizardPreference("No"), StoreError);
}

// The defaults must be read first, while the store is still empty. The wizard preference falls
// back to "Yes" and the other two to "". It is kept in the section Main, while the other two are
// read from Settings.
TEST(Preferences, DefaultsAndStoredValues) {
  testing::MemorySettingsStore store;
  ReferenceStore references(store);
  EXPECT_EQ(references.ReadWizardPreference(), "Yes");
  EXPECT_EQ(references.ReadDefaultFolder(), "");
  EXPECT_EQ(references.ReadPhonebookAccess(), "");
  references.WriteWizardPreference("No");
  store.Put("Settings", "DefaultFolder", "C:\\Nimbra");
  store.Put("Settings", "PhonebookAccess", "open sesame");
  EXPECT_EQ(references.ReadWizardPreference(), "No");
  EXPECT_EQ(store.ReadValue("NIMBRA", "Main", "Corvane Wizard", ""), "No");
  EXPECT_EQ(references.ReadDefaultFolder(), "C:\\Nimbra");
  EXPECT_EQ(references.ReadPhonebookAccess(), "open sesame");
}

// A reference as a fixture: its name and its Path (nullptr: no Path key at all).
struct Stored {
  const char* name;
  const char* path;
};

// The sections are created in the order of stored, and listed is compared with order, so a listing
// that sorted its names would fail.
struct ListingCase {
  const char* name;
  std::vector<Stored> stored;
  std::vector<std::string> listed;
};

// A path counts when it holds "~phone" in any letter case, in any part. "D:\phone\~phon.isd" fails
// because its tilde is followed by "phon." and its "phone" has no tilde before it; "phone~1.isd"
// fails because the tilde comes after.
const ListingCase kListingCases[] = {
    {"EmptyStore", {}, {}},
    {"FirstAndThirdFail",
     {{"Alpha", "C:\\data\\contacts.dat"}, {"Beta", "C:\\Nimbra\\~phone.isd"}, {"Gamma", ""}},
     {"Beta"}},
    {"AnyLetterCase",
     {{"Lower", "c:\\nimbra\\~phone.isd"},
      {"Mixed", "C:\\NIMBRA\\~PhOnE.ISD"},
      {"Upper", "C:\\~PHONE.ISD"}},
     {"Lower", "Mixed", "Upper"}},
    {"AFolderNamedLikeThePhonebookIsEnough",
     {{"Folder", "D:\\~phone backups\\notes.txt"}, {"Plain", "D:\\phone\\~phon.isd"}},
     {"Folder"}},
    {"WithoutPathNotListed", {{"NoPath", nullptr}, {"Office", "C:\\~phone.isd"}}, {"Office"}},
    // Windows paths below long folder names are short names full of tildes; only the one
    // before "phone" counts, wherever it stands among them.
    {"ShortNamesBeforeThePhonebook",
     {{"Programs", "C:\\PROGRA~1\\NIMBRA~1\\~phone.isd"},
      {"Documents", "C:\\DOCUME~1\\ANNSMI~1\\~PHONE.ISD"},
      {"NoPhonebook", "C:\\PROGRA~1\\NIMBRA~1\\phone.isd"}},
     {"Programs", "Documents"}},
    {"ShortNameAfterThePhonebookFolder",
     {{"Backups", "D:\\~phone backups\\NOTES~1.TXT"}, {"Plain", "D:\\BACKUP~1\\phone~1.isd"}},
     {"Backups"}},
    // The memory store enumerates in the order of creation, which neither a byte-wise nor a
    // case-folded sort of these names gives.
    {"EnumerationOrderKept",
     {{"zeta", "C:\\~phone.isd"}, {"Alpha", "C:\\~phone.isd"}, {"beta", "C:\\~phone.isd"}},
     {"zeta", "Alpha", "beta"}},
};

class Listing : public ::testing::TestWithParam<ListingCase> {};

TEST_P(Listing, KeepsTheReferencesWhosePathNamesAPhonebook) {
  testing::MemorySettingsStore store;
  for (const Stored& stored : GetParam().stored) {
    const std::string section = ReferenceStore::SectionFor(stored.name);
    // A reference without a Path still gets a DisplayName, because its section must exist: the
    // listing then has to drop it by the filter instead of never meeting it.
    stored.path ? store.Put(section, "Path", stored.path)
                : store.Put(section, "DisplayName", stored.name);
  }
  EXPECT_EQ(ReferenceStore(store).ListReferences(), GetParam().listed);
  for (const Stored& stored : GetParam().stored) {
    EXPECT_TRUE(store.HasSection(ReferenceStore::SectionFor(stored.name)));  // the store keeps them
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Listing, ::testing::ValuesIn(kListingCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The older filter pass: remove the first entry whose Path fails, then start again from
// the top, until a walk gets past the end.
std::vector<std::string> RestartWalk(std::vector<std::string> list, const SettingsStore& store) {
  std::size_t index = 0;
  while (index < list.size()) {
    std::string path = store.ReadValue("NIMBRA", "Address Books\\" + list[index], "Path", "");
    // The cast to unsigned char is required, since toupper is undefined for the negative values
    // that a plain char can hold for bytes above 0x7F.
    for (char& c : path) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (path.find("~PHONE") != std::string::npos) {
      ++index;
    } else {
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
      // Each restart follows an erase, so the list shrinks and the loop ends. With entries bad,
      // good, bad: the first is erased, good is passed, the last is erased, good is passed again,
      // and the walk ends with good alone. The store does not change meanwhile, so passing an
      // entry again gives the same answer.
      index = 0;
    }
  }
  return list;
}

TEST(ListingFilter, OnePassKeepsWhatTheRestartWalkKeeps) {
  // Near misses stand beside matches: "~Phon" is one letter short and "~ph one" has a space. In
  // "~~PHONE~" the match starts at the second tilde, which a search that gave up after the first
  // would miss.
  const char* const paths[] = {"C:\\Nimbra\\~phone.isd",
                               "c:\\x\\~PHONE.ISD",
                               "C:\\~ph one.isd",
                               "",
                               "C:\\~phonebooks\\a.dat",
                               "C:\\phone.isd",
                               "~Phon",
                               "x~pHoNe",
                               "C:\\PROGRA~1\\NIMBRA~1\\~phone.isd",
                               "C:\\PROGRA~1\\NIMBRA~1\\phone.isd",
                               "D:\\~phone\\NOTES~1.TXT",
                               "C:\\~1\\~~PHONE~"};
  // The seed is fixed and the generator's output is defined by the standard, so a failing round
  // number names the same data on each run. Plain remainders keep that true, where the library's
  // distributions may differ between implementations.
  std::mt19937 random(20240601);
  for (int round = 0; round < 300; ++round) {
    testing::MemorySettingsStore store;
    const int count = static_cast<int>(random() % 14);
    for (int i = 0; i < count; ++i) {
      const std::string section = "Address Books\\Reference " + std::to_string(i);
      // The one value past the end of paths, 12 for the twelve entries, stands for a section
      // without a Path. The count above runs from 0 to 13, so empty stores occur as well.
      const std::size_t pick = random() % (std::size(paths) + 1);
      pick < std::size(paths) ? store.Put(section, "Path", paths[pick])
                              : store.Put(section, "EmailType", "SMTP");
    }
    const std::vector<std::string> enumerated = store.ListSubsections("NIMBRA", "Address Books");
    const std::vector<std::string> walked = RestartWalk(enumerated, store);
    ReferenceStore references(store);
    EXPECT_EQ(references.ListReferences(), walked) << "round " << round;
    // The filter is also called on its own, with the enumerated names and a function that reads
    // the Path, to show that ListReferences adds nothing to its result.
    EXPECT_EQ(
        KeepPhonebookReferences(
            enumerated, [&](const std::string& name) { return references.ReadKey(name, "Path"); }),
        walked)
        << "round " << round;
  }
}

#ifndef _WIN32
// The members depend on their order: path_ is made from folder_ and store_ from path_. Destruction
// runs the other way, so the store goes before the folder that holds its file.
class SqliteReferences : public ::testing::Test {
 protected:
  SqliteReferences()
      : path_(folder_.File("settings.sqlite3")), store_(OpenSqliteSettingsStore(path_)) {}
  testing::TempFolder folder_;
  std::string path_;
  std::unique_ptr<SettingsStore> store_;
};

TEST_F(SqliteReferences, ANonAsciiNameRoundTripsExactly) {
  const std::string name = "M\xC3\xBCller Fax";
  ReferenceStore references(*store_);
  references.WriteWizardReference(name, "/home/m\xC3\xBCller/~phone.isd", "0", "L, F");
  // This second store opens the file while the first is still open, so what it finds must have
  // been written to the file and not just held by store_.
  const auto reopened = OpenSqliteSettingsStore(path_);
  ReferenceStore again(*reopened);
  EXPECT_EQ(again.ListReferences(), std::vector<std::string>{name});
  EXPECT_EQ(again.ReadKey(name, "DisplayName"), name);
  // Lookup ignores letter case beyond ASCII: the capital \xC3\x9C finds the section written with
  // \xC3\xBC. The listing above still gives the name exactly as it was written.
  EXPECT_EQ(again.ReadKey("M\xC3\x9CLLER FAX", "Path"), "/home/m\xC3\xBCller/~phone.isd");
  again.DeleteReference(name);
  EXPECT_TRUE(again.ListReferences().empty());
}

// The provider reads the file from another process while Corvane writes: between any two
// of the writes it must find no part of the reference.
TEST_F(SqliteReferences, AReaderNeverSeesHalfAReference) {
  const auto reader = OpenSqliteSettingsStore(path_);
  // Passes each call on to inner, and after each WriteValue looks through reader, a separate store
  // on the same file. ReferenceStore writes through this object, so the samples are taken while
  // the group is still open.
  struct PeekingStore : SettingsStore {
    SettingsStore& inner;
    const SettingsStore& reader;
    std::vector<std::string> seen;
    PeekingStore(SettingsStore& i, const SettingsStore& r) : inner(i), reader(r) {}
    std::string ReadValue(const std::string& a, const std::string& s, const std::string& k,
                          const std::string& d) const override {
      return inner.ReadValue(a, s, k, d);
    }
    void WriteValue(const std::string& a, const std::string& s, const std::string& k,
                    const std::string& v) override {
      inner.WriteValue(a, s, k, v);
      seen.push_back(reader.ReadValue(a, s, "DisplayName", "<none>") + "|" +
                     std::to_string(reader.ListSubsections(a, "Address Books").size()));
    }
    void DeleteValue(const std::string& a, const std::string& s, const std::string& k) override {
      inner.DeleteValue(a, s, k);
    }
    void DeleteSection(const std::string& a, const std::string& s) override {
      inner.DeleteSection(a, s);
    }
    std::vector<std::string> ListSubsections(const std::string& a,
                                             const std::string& s) const override {
      return inner.ListSubsections(a, s);
    }
    // The group has to be opened on inner; running work() here directly would bypass its grouping,
    // which is what the test is about.
    void WriteGroup(const std::function<void()>& work) override { inner.WriteGroup(work); }
  } peeking(*store_, *reader);

  ReferenceStore references(peeking);
  references.WriteEditorReference(
      {"Office", "C:\\~phone.isd", "0", "SMTP", "F L", "05", "A", "BT", "M", "N"});
  // BT makes the writer write all ten values, hence ten samples. Another logic would write nine,
  // and a deletion is not sampled.
  EXPECT_EQ(peeking.seen, std::vector<std::string>(10, "<none>|0"));
  // The same reader now finds the reference, which shows that it was watching the right file and
  // that the group became visible as a whole once it ended.
  EXPECT_EQ(ReferenceStore(*reader).ListReferences(), std::vector<std::string>{"Office"});
  EXPECT_EQ(reader->ReadValue("NIMBRA", "Address Books\\Office", "SearchValueTwo", ""), "M");
}
#endif

}  // namespace
}  // namespace corvane
