// The rules the wizard and the editor share before they write a reference.

#include "store/reference_rules.h"

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "store/reference_store.h"
#include "support/memory_settings_store.h"

namespace corvane {
namespace {

// Stands in for the comparison that FindListedName takes from its caller. The cast to unsigned
// char is needed because tolower is undefined for negative values, which a plain char can hold for
// bytes above 127.
bool SameIgnoringAsciiCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// FindListedName sees a row count and a function that reads one row, so it works on any list
// without a copy of it. The lambda holds entries by reference and is used during this call.
std::optional<std::size_t> Listed(const std::vector<std::string>& entries,
                                  const std::string& name) {
  return FindListedName(
      entries.size(), [&](std::size_t row) { return entries[row]; }, name, SameIgnoringAsciiCase);
}

// For "clients", row 0 already matches when case is ignored, yet row 2 is the answer. A search
// that stopped at the first loose match would pick another reference's row.
TEST(ListedName, AnExactEntryWinsOverAnEarlierOneThatDiffersInCase) {
  const std::vector<std::string> entries = {"Clients", "CLIENTS", "clients", "Suppliers"};
  EXPECT_EQ(Listed(entries, "clients"), 2u);
  EXPECT_EQ(Listed(entries, "Clients"), 0u);
  EXPECT_EQ(Listed(entries, "cLiEnTs"), 0u);  // the first that differs only in case
  EXPECT_EQ(Listed(entries, "SUPPLIERS"), 3u);
  EXPECT_EQ(Listed(entries, "Client"), std::nullopt);
  EXPECT_EQ(Listed({}, "Clients"), std::nullopt);
}

// The range is tested on the number as typed, before rounding: 20.4 and 0.9 are refused although
// they would round to 20 and 1. Accepted text is stored one lower as a whole number, so "2.5"
// gives "2" and "3x" gives "2", its trailing letter ignored.
TEST(TelephoneField, OneToTwentyAsTyped) {
  struct Case {
    const char* typed;
    bool accepted;
    const char* stored;  // what a writer stores for it
  };
  const Case cases[] = {{"1", true, "0"},   {"20", true, "19"},  {" 7", true, "6"},
                        {"2.5", true, "2"}, {"20.4", false, ""}, {"0.9", false, ""},
                        {"0", false, ""},   {"21", false, ""},   {"", false, ""},
                        {"x3", false, ""},  {"3x", true, "2"},   {"-1", false, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(IsTelephoneFieldNumber(c.typed), c.accepted);
    // Refused texts never reach the conversion; their empty stored column is a filler.
    if (c.accepted) EXPECT_EQ(StoredEmailField(c.typed), c.stored);
  }
  // The way back adds one. An empty stored value is shown as "1", the same as a stored "0".
  EXPECT_EQ(ShownEmailField("0"), "1");
  EXPECT_EQ(ShownEmailField("19"), "20");
  EXPECT_EQ(ShownEmailField(""), "1");
}

// Reading looks at no more than a leading capital L: "Lx" counts as last name first, "l, f" and an
// empty value do not. Writing yields just the two full codes.
TEST(DisplayNameFormat, CodesAndTheirReading) {
  EXPECT_STREQ(DisplayNameFormatCode(true), "F L");
  EXPECT_STREQ(DisplayNameFormatCode(false), "L, F");
  EXPECT_TRUE(ShowsLastNameFirst("L, F"));
  EXPECT_TRUE(ShowsLastNameFirst("Lx"));
  EXPECT_FALSE(ShowsLastNameFirst("F L"));
  EXPECT_FALSE(ShowsLastNameFirst("l, f"));
  EXPECT_FALSE(ShowsLastNameFirst(""));
}

// The flag passed in comes back as saveStyle, and the folder is read from the store on each call:
// it is empty at first and filled once DefaultFolder has been put there.
TEST(PhonebookFileDialog, AsksForThePhonebookInTheDefaultFolder) {
  testing::MemorySettingsStore store;
  ReferenceStore references(store);
  PhonebookFileDialog dialog = PhonebookFileDialogFor(references, false);
  EXPECT_EQ(dialog.filter, "Nimbra Telephone Book File (~phone.isd)|~phone.isd");
  EXPECT_EQ(dialog.title, " Selected Desired Telephone Book File.");
  EXPECT_EQ(dialog.defaultExtension, ".isd");
  EXPECT_EQ(dialog.fileName, "~phone.isd");
  EXPECT_EQ(dialog.initialFolder, "");
  EXPECT_FALSE(dialog.saveStyle);

  store.Put("Settings", "DefaultFolder", "C:\\Nimbra");
  dialog = PhonebookFileDialogFor(references, true);
  EXPECT_EQ(dialog.initialFolder, "C:\\Nimbra");
  EXPECT_TRUE(dialog.saveStyle);
}

}  // namespace
}  // namespace corvane
