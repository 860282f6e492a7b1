// Registry files: the bytes an export writes, what the reader takes from files of both
// formats and leaves out, the import's plan (added or replaced, refused values) and that a
// failed import leaves the store as it was.

#include "maintenance/registry_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/native_text.h"
#include "support/memory_settings_store.h"
#include "support/temp_folder.h"

namespace corvane {
namespace {

// Native text from UTF-16, so that the cases read the same on Windows (ANSI) and Linux
// (UTF-8).
std::string N(std::u16string_view text) { return Utf16ToNative(text); }

// The reason a RegistryFileError gives, or "" when work throws none.
std::string Refusal(const std::function<void()>& work) {
  // Other exception types are not caught here, so they leave the test body and fail the test
  // instead of passing for a refusal.
  try {
    work();
  } catch (const RegistryFileError& error) {
    return error.what();
  }
  return "";
}

std::string Utf16File(std::u16string_view text) {
  std::string bytes = "\xFF\xFE";
  for (char16_t c : text) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  return bytes;
}

// Puts a complete reference into the store without going through the import: nine values, with
// DisplayName equal to the section's name. SearchValueTwo, the upper end of a "Between" filter, is
// left out, so a reference made here lacks that key until a test adds it. A test that wants
// another value calls Put again after this.
void PutReference(testing::MemorySettingsStore& store, const std::string& name,
                  const std::string& path = "C:\\Nimbra\\~phone.isd") {
  const std::string section = "Address Books\\" + name;
  store.Put(section, "DisplayName", name);
  store.Put(section, "Path", path);
  store.Put(section, "EmailField", "3");
  store.Put(section, "EmailType", "SMTP");
  store.Put(section, "DisplayNameFormat", "L, F");
  store.Put(section, "SearchField", "");
  store.Put(section, "SearchValue", "");
  store.Put(section, "SearchLogic", "");
  store.Put(section, "OmitBlankAddresses", "N");
}

// Compares the whole file, so the byte order mark, the order of the values and the line ends are
// checked along with the text. A quote in the name stays bare inside the key's brackets but is
// written as \" inside a value.
TEST(RegistryFileExport, WritesUtf16WithByteOrderMarkCrlfAndEscapes) {
  testing::MemorySettingsStore store;
  ReferenceStore references(store);
  const std::string name = N(u"Caf\u00e9 \"Ost\"");
  PutReference(store, name, "C:\\Nimbra\\~phone.isd");
  store.Put("Address Books\\" + name, "SearchValue", N(u"back\\slash \"q\" \u00e9"));

  const std::vector<StoredReference> collected = CollectReferences(references, {name});
  const std::u16string expected =
      u"Windows Registry Editor Version 5.00\r\n\r\n"
      u"[HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings\\NIMBRA\\Address Books\\"
      u"Caf\u00e9 \"Ost\"]\r\n"
      u"\"DisplayName\"=\"Caf\u00e9 \\\"Ost\\\"\"\r\n"
      u"\"Path\"=\"C:\\\\Nimbra\\\\~phone.isd\"\r\n"
      u"\"EmailField\"=\"3\"\r\n"
      u"\"EmailType\"=\"SMTP\"\r\n"
      u"\"DisplayNameFormat\"=\"L, F\"\r\n"
      u"\"SearchField\"=\"\"\r\n"
      u"\"SearchValue\"=\"back\\\\slash \\\"q\\\" \u00e9\"\r\n"
      u"\"SearchLogic\"=\"\"\r\n"
      u"\"OmitBlankAddresses\"=\"N\"\r\n"
      u"\r\n";
  EXPECT_EQ(RegistryFileBytes(collected), Utf16File(expected));
}

// An empty list of names stands for every listed reference. A name that is asked for and not found
// throws, even when another name in the same request exists, so a mistyped name cannot lead to a
// partial export.
TEST(RegistryFileExport, AllListedReferencesWhenNoneIsNamedAndRefusesAnUnknownName) {
  testing::MemorySettingsStore store;
  ReferenceStore references(store);
  PutReference(store, "Alpha");
  PutReference(store, "Beta");
  // The section is stored like the others, but its path ends in data.isd instead of ~phone.isd,
  // and collecting leaves it out. That is why two references are expected from three sections.
  PutReference(store, "Unlisted", "C:\\elsewhere\\data.isd");
  const std::vector<StoredReference> all = CollectReferences(references, {});
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].name, "Alpha");
  EXPECT_EQ(all[1].name, "Beta");
  EXPECT_EQ(Refusal([&] {
              CollectReferences(references, {"Alpha", "Gamma"});
            }),
            "There is no reference named \"Gamma\".");
}

// A name or value that a registry editor would read back as something else (another key,
// a changed value) is never written: the whole export is refused with the reason.
TEST(RegistryFileExport, RefusesWhatWouldNotReadBackAsTheSameKeyAndValue) {
  struct Case {
    const char* title;
    std::string name, key, value;
    std::string refusal;
  };
  // Written unescaped between brackets, this name would end its own key line and open
  // [HKEY_CURRENT_USER] with a value "Evil" below it. The refusal shows its control characters as
  // \x0D and \x0A so that the message stays on one line.
  const std::string injected = "X\r\n[HKEY_CURRENT_USER]\r\n\"Evil\"=\"1\"\r\n";
  // The zero character needs the explicit length 3, because a string built from the bare literal
  // would stop after "a". The case with the byte FF is built outside Windows, where native text is
  // UTF-8 and FF can never occur in it; in an ANSI code page the same byte can be a letter.
  std::vector<Case> cases = {
      {"a name that would start a key of its own", injected, "SearchValue", "",
       "The reference \"X\\x0D\\x0A[HKEY_CURRENT_USER]\\x0D\\x0A\"Evil\"=\"1\"\\x0D\\x0A\" "
       "cannot be exported: The name must not hold a line break, a tab or another control "
       "character."},
      {"a value with a zero character", "Office", "SearchValue", std::string("a\0b", 3),
       "The reference \"Office\" cannot be written to a registry file so that it reads back "
       "unchanged; nothing was exported."},
#ifndef _WIN32
      {"a value with bytes that are not UTF-8", "Office", "Path", "C:\\\xff\\~phone.isd",
       "The value \"Path\" of \"Office\" holds bytes that are not text, which a registry file "
       "cannot carry unchanged; nothing was exported."},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    testing::MemorySettingsStore store;
    ReferenceStore references(store);
    // A reference that could be exported by itself stands beside the bad one, so the refusal is
    // shown to cover the whole export and not just the faulty entry.
    PutReference(store, "Alpha");
    PutReference(store, c.name);
    store.Put("Address Books\\" + c.name, c.key, c.value);
    const std::vector<StoredReference> collected = CollectReferences(references, {});
    // Collecting accepts both references, bad name or value included; the check under test comes
    // when the bytes are made.
    ASSERT_EQ(collected.size(), 2u);
    EXPECT_EQ(Refusal([&] { RegistryFileBytes(collected); }), c.refusal);
  }
}

// Runs the full path from store to collected references, bytes, parsed contents, plan and second
// store, then compares the two stores. The values are picked to break a careless writer or reader:
// quotes, backslashes, line breaks inside a value and a letter outside ASCII in a name.
TEST(RegistryFileRoundTrip, AnExportImportsIntoAnEmptyStoreWithTheSameValues) {
  testing::MemorySettingsStore from;
  ReferenceStore source(from);
  const std::vector<std::string> names = {N(u"Quote \" and back\\slash? no"), N(u"\u00c4rzte"),
                                          "Ranged"};
  // A backslash nests, so the first name keeps only its quote.
  const std::vector<std::string> stored = {N(u"Quote \" only"), names[1], names[2]};
  for (const std::string& name : stored) PutReference(from, name);
  // Holds a backslash, a quote and a CR LF pair in one value. Written as plain quoted text, the
  // line break would cut the value in two for a reader that works line by line.
  from.Put("Address Books\\" + stored[0], "SearchValue", "a\\b\"c\r\nd");
  // A carriage return without a line feed ends a line for the reader as well.
  from.Put("Address Books\\" + stored[1], "SearchValue", "lone\rreturn\r");
  // Makes a full "Between" filter from A to M. With the logic BT, the plan refuses a reference
  // that lacks its upper value, so SearchValueTwo has to survive the trip for the import to go
  // ahead at all.
  from.Put("Address Books\\Ranged", "SearchField", "00");
  from.Put("Address Books\\Ranged", "SearchLogic", "BT");
  from.Put("Address Books\\Ranged", "SearchValue", "A");
  from.Put("Address Books\\Ranged", "SearchValueTwo", "M");

  const RegistryFileContents contents =
      ParseRegistryFile(RegistryFileBytes(CollectReferences(source, {})));

  testing::MemorySettingsStore to;
  ReferenceStore target(to);
  const ImportPlan plan = PlanImport(target, contents);
  ASSERT_TRUE(plan.CanImport()) << ::testing::PrintToString(DescribeImport(plan));
  ApplyImport(target, plan);
  for (const std::string& name : stored) {
    // Compares which keys exist before comparing what they hold. Two of the references have no
    // SearchValueTwo, and the import must not create it for them, which a comparison of values
    // alone might not show.
    EXPECT_EQ(PresentReferenceKeys(target, name), PresentReferenceKeys(source, name)) << name;
    for (const std::string& key : ReferenceKeys()) {
      EXPECT_EQ(target.ReadKey(name, key), source.ReadKey(name, key)) << name << " " << key;
    }
  }
}

// One input file and what the reader must make of it. Both lists are compared in order: the values
// in the order in which their names first appear, the notes in the order in which the file gives
// rise to them.
struct ReadCase {
  const char* title;
  std::string bytes;
  std::vector<std::pair<std::string, std::string>> values;  // of the one reference "R"
  std::vector<std::string> notes;
};

TEST(RegistryFileRead, TakesBothFormatsAndLeavesOutWhatIsNotAReference) {
  const std::string key = "[HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings\\NIMBRA\\";
  const std::vector<ReadCase> cases = {
      {"REGEDIT4 in Windows-1252, LF line ends, any letter case in the key",
       "REGEDIT4\n\n[hkey_current_user\\software\\VB and VBA Program Settings\\nimbra\\"
       "address books\\R]\n\"Path\"=\"C:\\\\\x80\xe9\\\\~phone.isd\"\n",
       {{"Path", N(u"C:\\\u20ac\u00e9\\~phone.isd")}},
       {}},
      {"value names in any letter case, as the registry matches them",
       "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings\\NIMBRA\\"
       "Address Books\\R]\n\"path\"=\"old\"\n\"EMAILFIELD\"=\"2\"\n\"PATH\"=\"p\"\n",
       {{"Path", "p"}, {"EmailField", "2"}},
       {}},
      {"a value spread over lines as hex(1) UTF-16 and the same value twice",
       Utf16File(u"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\VB "
                 u"and VBA Program Settings\\NIMBRA\\Address Books\\R]\r\n\"Path\"=\"old\"\r\n"
                 u"\"Path\"=hex(1):61,00,0a,00,\\\r\n  62,00,00,00\r\n"),
       {{"Path", "a\nb"}},
       {}},
      {"a backslash ending a text's comment: the key on the next line is read for itself",
       Utf16File(u"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\VB "
                 u"and VBA Program Settings\\NIMBRA\\Address Books\\R]\r\n"
                 u"\"DisplayName\"=\"R\" ;=hex\\\r\n[HKEY_CURRENT_USER\\Software\\Evil]\r\n"
                 u"\"Path\"=\"C:\\\\evil\\\\~phone.isd\"\r\n"),
       {{"DisplayName", "R"}},
       {"The key [HKEY_CURRENT_USER\\Software\\Evil] is not a reference and is left out."}},
      {"other keys, a nested key, a removal, a default value and a foreign value",
       Utf16File(u"Windows Registry Editor Version 5.00\r\n\r\n"
                 u"[HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings\\NIMBRA\\Main]\r\n"
                 u"\"Corvane Wizard\"=\"No\"\r\n"
                 u"[HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings\\NIMBRA\\Address "
                 u"Books]\r\n"
                 u"[HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings\\NIMBRA\\Address "
                 u"Books\\R]\r\n"
                 u"; a comment\r\n@=\"x\"\r\n\"Colour\"=\"red\"\r\n\"Path\"=\"p\"\r\n"
                 u"[HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings\\NIMBRA\\Address "
                 u"Books\\R\\Deeper]\r\n\"Path\"=\"q\"\r\n"
                 u"[-HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings\\NIMBRA\\Address "
                 u"Books\\Gone]\r\n"),
       {{"Path", "p"}},
       {"The key [HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings\\NIMBRA\\Main] is "
        "not a reference and is left out.",
        "The value \"\" of \"R\" (the key's default) is not one of a reference's values and is "
        "left out.",
        "The value \"Colour\" of \"R\" is not one of a reference's values and is left out.",
        "The key [HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings\\NIMBRA\\Address "
        "Books\\R\\Deeper] lies below a reference and is left out.",
        "The removal of the key [HKEY_CURRENT_USER\\Software\\VB and VBA Program "
        "Settings\\NIMBRA\\Address Books\\Gone] is not carried out."}},
  };
  (void)key;
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.title);
    // What is left out goes into the notes, one for each skipped key, value or removal. The values
    // under a skipped key get no note of their own, and neither does the bare Address Books key or
    // a comment line.
    const RegistryFileContents contents = ParseRegistryFile(c.bytes);
    // Asserted and not merely expected, because the next lines read references[0].
    ASSERT_EQ(contents.references.size(), 1u);
    EXPECT_EQ(contents.references[0].name, "R");
    EXPECT_EQ(contents.references[0].values, c.values);
    EXPECT_EQ(contents.notes, c.notes);
    // Leaving something out is no fault: faults would keep a plan from being imported, notes do
    // not.
    EXPECT_TRUE(contents.faults.empty());
  }
}

// These inputs throw instead of ending up in the faults or notes of the contents, since nothing
// reliable can be read from them. An empty file is refused as well and does not count as a file
// with no references.
TEST(RegistryFileRead, RefusesWhatIsNoRegistryFileOrCannotBeRead) {
  const std::string books =
      "[HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings\\NIMBRA\\Address Books\\R]\n";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"",
       "This is not a registry file: it does not begin with \"Windows Registry Editor "
       "Version 5.00\" or \"REGEDIT4\"."},
      {"[Services]\nA=b\n",
       "This is not a registry file: it does not begin with \"Windows "
       "Registry Editor Version 5.00\" or \"REGEDIT4\"."},
      {"REGEDIT4\n" + books + "\"Path\"=\"open\n", "Line 3 has a text value that is not closed."},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\x\n", "Line 2 opens a key with \"[\" but does not close it."},
      {"REGEDIT4\n" + books + "Path=x\n", "Line 3 is neither a key nor a value."},
      {"\xFF\xFEW", "The file is cut short: it ends in the middle of a character."},
  };
  for (const auto& [bytes, message] : cases) {
    EXPECT_EQ(Refusal([&] { ParseRegistryFile(bytes); }), message);
  }
}

// The contents are built by hand, so this tests the plan and the writing without the reader. The
// description lists the actions in the file's order and puts the notes after them.
TEST(RegistryFileImport, SaysWhatIsAddedAndWhatIsReplacedKeepingTheStoredSpelling) {
  testing::MemorySettingsStore store;
  ReferenceStore references(store);
  PutReference(store, "Office");
  RegistryFileContents contents;
  // Gives the DisplayName that matches each reference's own name, as a plan demands. EmailType and
  // OmitBlankAddresses are left out on purpose; the last checks read them back from Home as SMTP
  // and N.
  const auto values = [](const std::string& name) {
    return std::vector<std::pair<std::string, std::string>>{{"DisplayName", name},
                                                            {"Path", "D:\\~phone.isd"},
                                                            {"EmailField", "0"},
                                                            {"DisplayNameFormat", "F L"}};
  };
  contents.references = {{"OFFICE", values("OFFICE")}, {"Home", values("Home")}};
  const ImportPlan plan = PlanImport(references, contents);
  ASSERT_TRUE(plan.CanImport());
  EXPECT_EQ(DescribeImport(plan),
            (std::vector<std::string>{
                "Replace \"Office\"", "Add \"Home\"",
                "Note: \"OFFICE\" is stored as the existing reference \"Office\", whose spelling "
                "is kept."}));
  ApplyImport(references, plan);
  // In the store's order: Office was there first.
  EXPECT_EQ(references.ListReferences(), (std::vector<std::string>{"Office", "Home"}));
  // The file said "OFFICE" for both the key and the DisplayName. The stored spelling has to win in
  // both places, or the reference would no longer match its own DisplayName.
  EXPECT_EQ(references.ReadKey("Office", "DisplayName"), "Office");
  EXPECT_EQ(references.ReadKey("Office", "Path"), "D:\\~phone.isd");
  EXPECT_EQ(references.ReadKey("Home", "EmailType"), "SMTP");
  EXPECT_EQ(references.ReadKey("Home", "OmitBlankAddresses"), "N");
}

// Each case spoils one thing in an otherwise valid reference and names the single fault expected.
// A valid reference comes before it in the same contents, which shows that one fault holds back
// the good ones too.
TEST(RegistryFileImport, RefusesTheWholeFileWhenOneReferenceIsFaulty) {
  struct Case {
    // Values laid over the valid set of "Bad": a key already there is replaced, another is added.
    std::vector<std::pair<std::string, std::string>> change;
    std::string fault;
  };
  // The field number "20" is refused although "0" is accepted in other tests here, so the stored
  // number is not the 1 to 20 of the message. The second case is a "Between" filter with a lower
  // value and no upper one; the third has 4 flags where 24 are required.
  const std::vector<Case> cases = {
      {{{"EmailField", "20"}},
       "\"Bad\": The telephone field \"20\" is not one of the fields 1 to 20. Open the "
       "reference in Corvane, correct it and press Apply."},
      {{{"SearchField", "00"}, {"SearchLogic", "BT"}, {"SearchValue", "A"}},
       "\"Bad\": A \"Between\" filter needs both a lower and an upper value. Open the reference "
       "in Corvane, correct it and press Apply."},
      {{{"SearchField", "19"}, {"SearchLogic", "AM"}, {"SearchValue", "0101"}},
       "\"Bad\": The categories are not stored as 24 flags of 0 and 1. Open the reference in "
       "Corvane, correct it and press Apply."},
      {{{"DisplayName", "Other"}},
       "The reference \"Bad\" has the DisplayName \"Other\"; the two must be the same."},
      {{{"SearchLogic", "XX"}},
       "\"Bad\": The search logic \"XX\" is not a known comparison. Open the reference in "
       "Corvane, correct it and press Apply."},
  };
  for (const Case& c : cases) {
    testing::MemorySettingsStore store;
    ReferenceStore references(store);
    std::vector<std::pair<std::string, std::string>> bad = {{"DisplayName", "Bad"},
                                                            {"Path", "C:\\~phone.isd"},
                                                            {"EmailField", "1"},
                                                            {"DisplayNameFormat", "L, F"}};
    // Replaces in place where it can, because appending would leave two entries for the same key.
    // EmailField "20" takes the place of "1", while SearchLogic "XX" is appended.
    for (const auto& [key, value] : c.change) {
      bool replaced = false;
      for (auto& [k, v] : bad) {
        if (k == key) v = value, replaced = true;
      }
      if (!replaced) bad.emplace_back(key, value);
    }
    RegistryFileContents contents;
    contents.references = {{"Good",
                            {{"DisplayName", "Good"},
                             {"Path", "C:\\~phone.isd"},
                             {"EmailField", "1"},
                             {"DisplayNameFormat", "L, F"}}},
                           {"Bad", bad}};
    const ImportPlan plan = PlanImport(references, contents);
    EXPECT_FALSE(plan.CanImport());
    // The lists must be equal, so "Good" may add no fault and the bad value may not set off a
    // second message.
    EXPECT_EQ(plan.faults, std::vector<std::string>{c.fault});
    // Applying a refused plan must throw by itself; callers are not relied on to ask CanImport
    // first. The empty log then shows that neither planning nor applying left an entry in the
    // store.
    EXPECT_THROW(ApplyImport(references, plan), StoreError);
    EXPECT_TRUE(store.log.empty());
  }
}

// Refuses one write part-way, as a registry key that another program holds for a moment.
class FailingStore : public testing::MemorySettingsStore {
 public:
  // How many more writes succeed before one fails; -1 sets no limit. Tests set it after the store
  // is filled and the plan is made, so those steps use up none of it.
  int writesLeft = -1;
  void WriteValue(const std::string& application, const std::string& section,
                  const std::string& key, const std::string& value) override {
    // The count is lowered even by the write that fails, which takes it from 0 to -1. With 2, two
    // writes pass, the third throws and all later ones pass again. The undo needs that, because it
    // has to write the old values back through this same method. A negative count fails the first
    // test and is not lowered further.
    if (writesLeft >= 0 && writesLeft-- == 0) throw StoreError("The key is in use.");
    MemorySettingsStore::WriteValue(application, section, key, value);
  }
};

// Before it writes, the import reads what the plan's references hold, from one walk of the
// store or, for a plan small beside the store, name by name: both put back the same.
TEST(RegistryFileImport, AFailurePartWayPutsBackWhatItHadWritten) {
  // The plan holds two references. With no others it is large beside a store of one section; with
  // 12 others the store has 13, which leads the import to read name by name.
  for (const int others : {0, 12}) {
    SCOPED_TRACE(others);
    FailingStore store;
    ReferenceStore references(store);
    PutReference(store, "Office");
    for (int i = 0; i < others; ++i) PutReference(store, "Other " + std::to_string(i));
    // "Extra" is not one of the reference keys, so an undo that cleared the section and wrote back
    // just the reference's own values would lose it.
    store.Put("Address Books\\Office", "Extra", "kept");
    RegistryFileContents contents;
    const std::vector<std::pair<std::string, std::string>> values = {
        {"Path", "D:\\~phone.isd"}, {"EmailField", "0"}, {"DisplayNameFormat", "F L"}};
    auto named = [&](const std::string& name) {
      auto v = values;
      v.emplace_back("DisplayName", name);
      return StoredReference{name, v};
    };
    contents.references = {named("Office"), named("New One")};
    const ImportPlan plan = PlanImport(references, contents);
    ASSERT_TRUE(plan.CanImport());
    // Thirteen writes pass and the fourteenth throws, so the failure comes after Office was
    // replaced in full and New One was begun. The undo therefore has one reference to restore and
    // one to remove.
    store.writesLeft = 13;  // Office's ten, then three of New One's
    EXPECT_THROW(ApplyImport(references, plan), StoreError);
    // Office and the others remain. New One must be gone from the list, and the check of its keys
    // below makes sure that no half-written values stay behind unlisted.
    EXPECT_EQ(references.ListReferences().size(), 1u + others);
    EXPECT_EQ(references.ListReferences().front(), "Office");
    EXPECT_EQ(references.ReadKey("Office", "Path"), "C:\\Nimbra\\~phone.isd");
    EXPECT_EQ(references.ReadKey("Office", "DisplayNameFormat"), "L, F");
    // Read from the store directly, with an empty default, since "Extra" lies outside the keys of
    // a reference.
    EXPECT_EQ(store.ReadValue("NIMBRA", "Address Books\\Office", "Extra", ""), "kept");
    EXPECT_TRUE(PresentReferenceKeys(references, "New One").empty());
  }
}

// Points the system's temporary folder at another folder while it lives.
class TemporaryFolderAt {
 public:
  // The old value is copied into a string before Set runs, because changing the environment may
  // invalidate the pointer that getenv returned. When the variable is not set, old_ stays empty.
  explicit TemporaryFolderAt(const std::string& folder) {
    if (const char* old = std::getenv(kVariable)) old_ = old;
    Set(folder);
  }
  // Runs on every way out of the scope, a failed ASSERT included, so later tests find the variable
  // as it was.
  ~TemporaryFolderAt() { Set(old_); }

 private:
#ifdef _WIN32
  static constexpr char kVariable[] = "TMP";
  static void Set(const std::string& value) {
    // An empty value gives "TMP=", which _putenv takes as a request to remove the variable. The
    // destructor relies on this when there was no old value.
    _putenv((std::string(kVariable) + "=" + value).c_str());
  }
#else
  static constexpr char kVariable[] = "TMPDIR";
  static void Set(const std::string& value) {
    // An empty value removes the variable here too, in line with the Windows branch; setting
    // TMPDIR to an empty string would be a different state from not having it.
    value.empty() ? ::unsetenv(kVariable) : ::setenv(kVariable, value.c_str(), 1);
  }
#endif
  // The value to put back; empty stands for a variable that was not set.
  std::string old_;
};

// Every section below Address Books with each of its reference keys and the one other key
// the stores here hold, in the store's order.
std::vector<std::pair<std::string, std::map<std::string, std::string>>> AddressBooks(
    const ReferenceStore& references) {
  // Walks all sections and not just the listed references, so a half-written section that no list
  // would show still makes two snapshots differ. The outer vector keeps the order of the sections,
  // which an undo must restore as well.
  std::vector<std::pair<std::string, std::map<std::string, std::string>>> sections;
  for (const std::string& name : references.ListSections()) {
    std::map<std::string, std::string> values;
    std::vector<std::string> keys = ReferenceKeys();
    keys.push_back("Extra");
    for (const std::string& key : keys) {
      const std::string section = ReferenceStore::SectionFor(name);
      // The default "\x01" is a marker that no value in these tests uses. It tells a missing key
      // from one stored as empty text: an empty SearchField goes into the map, an absent
      // SearchValueTwo does not.
      const std::string value = references.Store().ReadValue("NIMBRA", section, key, "\x01");
      if (value != "\x01") values.emplace(key, value);
    }
    sections.emplace_back(name, std::move(values));
  }
  return sections;
}

// A replacing import that fails after writing part of several references (or is cancelled
// after writing them all) leaves every section exactly as it was, each reference's keys
// missing where they were missing, and nothing in the temporary folder; one whose undo data
// cannot be set aside writes nothing at all.
TEST(RegistryFileImport, AFailedReplacementOfSeveralLeavesTheStoreAsItWasAndNoTemporary) {
  struct Case {
    int writesLeft;  // -1: every write succeeds
    bool cancel;
  };
  // At nine or ten writes for each reference, the failing 3rd, 14th, 25th and 32nd writes fall in
  // Alpha, Beta, Gamma and Delta in turn. The undo is thus tried with zero to three references
  // already finished. The last case lets all writes pass and cancels instead.
  const std::vector<Case> cases = {{2, false}, {13, false}, {24, false}, {31, false}, {-1, true}};
  for (const int others : {0, 20}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << others << " others, " << c.writesLeft << " writes");
      // Declared before the object that points the system at it, so it is destroyed after the
      // variable has been put back. Each case gets a fresh folder, and the check for leftovers
      // sees just that case's files.
      testing::TempFolder temporary;
      TemporaryFolderAt pointed(temporary.Path());
      FailingStore store;
      ReferenceStore references(store);
      PutReference(store, "Alpha");
      store.Put("Address Books\\Alpha", "Extra", "kept");
      PutReference(store, "Beta", "E:\\~phone.isd");
      store.Put("Address Books\\Beta", "SearchField", "03");
      store.Put("Address Books\\Beta", "SearchValue", "A");
      store.Put("Address Books\\Beta", "SearchLogic", "BT");
      store.Put("Address Books\\Beta", "SearchValueTwo", "M");
      // Gamma holds two values and none of the other keys. The import fills in more, and the undo
      // must delete those again instead of leaving them behind as empty values.
      store.Put("Address Books\\Gamma", "DisplayName", "Gamma");
      // Several times longer than the parts in which the undo reads back what it set aside.
      store.Put("Address Books\\Gamma", "Path", "F:\\" + std::string(200000, 'p') + "\\~phone.isd");
      for (int i = 0; i < others; ++i) PutReference(store, "Other " + std::to_string(i));
      // Taken before the plan is made, so a change made by planning would show up as a difference
      // too.
      const auto before = AddressBooks(references);

      RegistryFileContents contents;
      // The first three names replace stored references; Delta is new, and its whole section has
      // to vanish when the import is undone.
      for (const std::string name : {"Alpha", "Beta", "Gamma", "Delta"}) {
        contents.references.push_back({name,
                                       {{"DisplayName", name},
                                        {"Path", "D:\\" + name + "\\~phone.isd"},
                                        {"EmailField", "0"},
                                        {"DisplayNameFormat", "F L"}}});
      }
      const ImportPlan plan = PlanImport(references, contents);
      ASSERT_TRUE(plan.CanImport()) << ::testing::PrintToString(DescribeImport(plan));
      store.writesLeft = c.writesLeft;
      // A progress function that returns false cancels the import at its first call. Cancelling is
      // reported as a StoreError and goes through the same undo as a failed write; an empty
      // ImportProgress means that nobody is asked.
      const ImportProgress cancel = [](std::size_t, std::size_t) { return false; };
      EXPECT_THROW(ApplyImport(references, plan, c.cancel ? cancel : ImportProgress{}), StoreError);
      EXPECT_EQ(AddressBooks(references), before);
      EXPECT_TRUE(testing::FolderEntries(temporary.Path()).empty());
    }
  }

  testing::TempFolder temporary;
  // Points at a path inside the folder that was never created, so the undo data has nowhere to go.
  // The import must find this out before its first write, since from then on it could not restore
  // anything.
  TemporaryFolderAt pointed(temporary.File("missing"));
  testing::MemorySettingsStore store;
  ReferenceStore references(store);
  PutReference(store, "Alpha");
  RegistryFileContents contents;
  contents.references = {{"Alpha",
                          {{"DisplayName", "Alpha"},
                           {"Path", "D:\\~phone.isd"},
                           {"EmailField", "0"},
                           {"DisplayNameFormat", "F L"}}}};
  const ImportPlan plan = PlanImport(references, contents);
  ASSERT_TRUE(plan.CanImport());
  // Drops the entries from the set-up, so that whatever the log holds afterwards comes from the
  // import.
  store.log.clear();
  EXPECT_THROW(ApplyImport(references, plan), StoreError);
  EXPECT_TRUE(store.log.empty());
  EXPECT_EQ(references.ReadKey("Alpha", "Path"), "C:\\Nimbra\\~phone.isd");
}

// The import takes a name for the one the store keeps under another letter case, Latin-1
// capitals included, exactly as the store does: it says it replaces that reference, takes a
// file's two spellings as one, and a failure leaves the stored reference as it was.
TEST(RegistryFileImport, NamesMatchAsTheStoreMatchesThemAndAFailureKeepsTheStoredOne) {
  const std::string stored = N(u"\u00e4lpha");
  const std::string capitals = N(u"\u00c4LPHA");
  auto named = [](const std::string& name, const std::string& path) {
    return StoredReference{
        name,
        {{"DisplayName", name}, {"Path", path}, {"EmailField", "0"}, {"DisplayNameFormat", "F L"}}};
  };
  FailingStore store;
  ReferenceStore references(store);
  PutReference(store, stored);
  // Together with the nine values from PutReference, SearchValueTwo makes every reference key
  // present. The replacement has no filter, so it deletes that key, and the undo must bring back a
  // deleted value as well as overwritten ones.
  store.Put("Address Books\\" + stored, "SearchLogic", "BT");
  store.Put("Address Books\\" + stored, "SearchValueTwo", "M");

  RegistryFileContents contents;
  contents.references = {named(capitals, "D:\\~phone.isd"), named("Beta", "E:\\~phone.isd")};
  const ImportPlan plan = PlanImport(references, contents);
  ASSERT_TRUE(plan.CanImport());
  EXPECT_EQ(DescribeImport(plan),
            (std::vector<std::string>{"Replace \"" + stored + "\"", "Add \"Beta\"",
                                      "Note: \"" + capitals +
                                          "\" is stored as the existing reference \"" + stored +
                                          "\", whose spelling is kept."}));

  // The thirteenth write fails, when the stored reference has already been replaced and Beta is
  // partly written.
  store.writesLeft = 12;  // the replacement's nine (its upper value is deleted), three of Beta's
  EXPECT_THROW(ApplyImport(references, plan), StoreError);
  EXPECT_EQ(references.ListSections(), std::vector<std::string>{stored});
  EXPECT_EQ(references.ReadKey(stored, "Path"), "C:\\Nimbra\\~phone.isd");
  EXPECT_EQ(references.ReadKey(stored, "DisplayNameFormat"), "L, F");
  EXPECT_EQ(references.ReadKey(stored, "SearchValueTwo"), "M");
  // Checks that no key stayed deleted: the count must again be that of all the reference keys.
  EXPECT_EQ(PresentReferenceKeys(references, stored).size(), ReferenceKeys().size());

  // One file with both spellings holds one reference, as the registry would make of it.
  const std::u16string key =
      u"[HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings\\NIMBRA\\Address Books\\";
  // Two key lines that differ in letter case are merged, and the later Path "y" replaces "x"
  // instead of standing beside it.
  const RegistryFileContents both = ParseRegistryFile(
      Utf16File(u"Windows Registry Editor Version 5.00\r\n\r\n" + key + u"\u00e4lpha]\r\n" +
                u"\"Path\"=\"x\"\r\n" + key + u"\u00c4LPHA]\r\n\"Path\"=\"y\"\r\n"));
  ASSERT_EQ(both.references.size(), 1u);
  EXPECT_EQ(both.references[0].values,
            (std::vector<std::pair<std::string, std::string>>{{"Path", "y"}}));
}

// An import reads its file twice, once to plan and once to write, and holds neither it nor
// its values: a reference that two key lines name is planned and written with the values of
// both, and a file that changed between the two readings imports nothing.
TEST(RegistryFileImport, ReadsTheFileAgainToWriteAndRefusesOneThatChangedMeanwhile) {
  const std::u16string key =
      u"[HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings\\NIMBRA\\Address Books\\";
  // Alpha is split over two key lines with Beta between them, the second one spelled ALPHA. The
  // first part has no EmailField and an old path; the second supplies both, so each part alone
  // would give a wrong result. The path passed in for Beta must already carry the doubled
  // backslashes of the file format.
  const auto file = [&](const std::u16string& path) {
    return Utf16File(u"Windows Registry Editor Version 5.00\r\n\r\n" + key + u"Alpha]\r\n" +
                     u"\"DisplayName\"=\"Alpha\"\r\n\"DisplayNameFormat\"=\"F L\"\r\n" +
                     u"\"Path\"=\"C:\\\\old\\\\~phone.isd\"\r\n" + key +
                     u"Beta]\r\n\"DisplayName\"=\"Beta\"\r\n\"EmailField\"=\"0\"\r\n" +
                     u"\"DisplayNameFormat\"=\"L, F\"\r\n\"Path\"=\"" + path + u"\"\r\n" + key +
                     u"ALPHA]\r\n\"Path\"=\"C:\\\\new\\\\~phone.isd\"\r\n" +
                     u"\"EmailField\"=\"2\"\r\n");
  };
  testing::TempFolder folder;
  const std::string path = folder.File("in.reg");
  WriteWholeFile(path, file(u"C:\\\\b\\\\~phone.isd"));

  testing::MemorySettingsStore store;
  ReferenceStore references(store);
  // Here the plan comes from the file's path and not from parsed contents, which makes ApplyImport
  // open the file again. The file must therefore stay in place and unchanged until the import is
  // done.
  const ImportPlan plan = PlanImport(references, RegistryFileAt(path));
  ASSERT_TRUE(plan.CanImport()) << ::testing::PrintToString(DescribeImport(plan));
  // Planning from the file and planning from contents held in memory must describe the same
  // import.
  EXPECT_EQ(
      DescribeImport(plan),
      DescribeImport(PlanImport(references, ParseRegistryFile(file(u"C:\\\\b\\\\~phone.isd")))));
  ApplyImport(references, plan);
  EXPECT_EQ(references.ReadKey("Alpha", "Path"), "C:\\new\\~phone.isd");
  EXPECT_EQ(references.ReadKey("Alpha", "EmailField"), "2");
  EXPECT_EQ(references.ReadKey("Beta", "Path"), "C:\\b\\~phone.isd");

  // A fresh store, so that the final check for no sections at all proves that nothing was written.
  testing::MemorySettingsStore other;
  ReferenceStore target(other);
  const ImportPlan again = PlanImport(target, RegistryFileAt(path));
  ASSERT_TRUE(again.CanImport());
  // The new file is just as valid and differs in Beta's path alone. The refusal can thus come from
  // nothing but the change between the two readings.
  WriteWholeFile(path, file(u"C:\\\\elsewhere\\\\~phone.isd"));
  // Caught by hand because the message is checked too. ADD_FAILURE covers the case in which
  // nothing is thrown; its failure is recorded and the check on the sections still runs.
  try {
    ApplyImport(target, again);
    ADD_FAILURE() << "the changed file was imported";
  } catch (const StoreError& error) {
    EXPECT_STREQ(error.what(), "The file changed while it was imported; nothing was imported.");
  }
  EXPECT_TRUE(target.ListSections().empty());
}
}  // namespace
}  // namespace corvane
