// Loading the selected reference into the editor and the search features.

#include "editor_fixture.h"

namespace corvane::testing {
namespace {

// An absent key and an empty value are different inputs: a missing EmailField shows 1, while an
// empty DisplayNameFormat selects the second option.
struct StoredValue {
  std::string key;
  std::optional<std::string> value;  // nothing: the key is absent
};

// Stored values on one side, the expected state of the controls on the other. The upper value is
// compared just where it is expected to be visible.
struct LoadCase {
  const char* label;
  std::vector<StoredValue> stored;  // over a reference with the wizard's nine values
  QString eMailField;
  int formatOption;
  bool omitChecked;
  QString searchField;
  // The row in the list, which is not the stored number: "4" is row 2, "09" is row 7 and "82" is
  // row 71.
  int searchFieldRow;  // -1: no entry current
  QString logic;
  bool upperShown;
  QString upper;
};
// Makes GoogleTest print the label in place of the raw bytes.
void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.label; }

// The cases mark where reading is lenient and where it is strict. "4" finds the same kind of field
// as a two-digit number would, but the omit flag must be exactly "Y", and "l, f" in small letters
// falls to option 1. Numbers that match no field, such as 22 or 99999999999, which exceeds a
// 32-bit integer, leave the field empty with no current row.
const LoadCase kLoadCases[] = {
    {"FieldFourShowsFive", {{"EmailField", "4"}}, "5", 0, false, "", -1, "", false, ""},
    {"MissingFieldShowsOne", {{"EmailField", std::nullopt}}, "1", 0, false, "", -1, "", false, ""},
    {"FirstLastFormat", {{"DisplayNameFormat", "F L"}}, "1", 1, false, "", -1, "", false, ""},
    {"EmptyFormatIsFirstLast", {{"DisplayNameFormat", ""}}, "1", 1, false, "", -1, "", false, ""},
    {"LowerCaseLIsFirstLast",
     {{"DisplayNameFormat", "l, f"}},
     "1",
     1,
     false,
     "",
     -1,
     "",
     false,
     ""},
    {"OmitExactlyY", {{"OmitBlankAddresses", "Y"}}, "1", 0, true, "", -1, "", false, ""},
    {"OmitLowerY", {{"OmitBlankAddresses", "y"}}, "1", 0, false, "", -1, "", false, ""},
    {"OmitYes", {{"OmitBlankAddresses", "Yes"}}, "1", 0, false, "", -1, "", false, ""},
    {"FieldWithoutLeadingZero",
     {{"SearchField", "4"}, {"SearchLogic", "EQ"}},
     "1",
     0,
     false,
     "Overlay",
     2,
     "=",
     false,
     ""},
    {"FieldTwoDigits",
     {{"SearchField", "82"}, {"SearchLogic", "IN"}},
     "1",
     0,
     false,
     "Phone Number 20",
     71,
     "Contains",
     false,
     ""},
    {"UnknownFieldNumber",
     {{"SearchField", "22"}, {"SearchLogic", "EQ"}},
     "1",
     0,
     false,
     "",
     -1,
     "=",
     false,
     ""},
    {"FieldTooLarge", {{"SearchField", "99999999999"}}, "1", 0, false, "", -1, "", false, ""},
    {"BetweenShowsUpper",
     {{"SearchField", "09"}, {"SearchLogic", "BT"}, {"SearchValue", "A"}, {"SearchValueTwo", "M"}},
     "1",
     0,
     false,
     "pCity",
     7,
     "Between",
     true,
     "M"},
    {"UpperIgnoredWithoutBetween",
     {{"SearchField", "09"}, {"SearchLogic", "GT"}, {"SearchValueTwo", "M"}},
     "1",
     0,
     false,
     "pCity",
     7,
     ">",
     false,
     ""},
};

class LoadShows : public EditorTest, public ::testing::WithParamInterface<LoadCase> {};

// Starting the window loads the first entry, so no selection is needed before the controls are
// checked.
TEST_P(LoadShows, StoredValuesInTheFields) {
  const LoadCase& c = GetParam();
  services.AddReference("Clients");
  // Applied before Start(), since that is when the reference is read.
  for (const StoredValue& value : c.stored) Store("Clients", value.key, value.value);
  Start();

  EXPECT_EQ(Control<QLineEdit>(*main, "eMailField")->text(), c.eMailField);
  EXPECT_TRUE(Control<QRadioButton>(*main, "ABDisplayNameFormat", c.formatOption)->isChecked());
  EXPECT_EQ(Control<QCheckBox>(*main, "OmitChecked")->isChecked(), c.omitChecked);
  EXPECT_EQ(Control<QComboBox>(*main, "SearchField")->currentText(), c.searchField);
  EXPECT_EQ(Control<QComboBox>(*main, "SearchField")->currentIndex(), c.searchFieldRow);
  EXPECT_EQ(Control<QComboBox>(*main, "Logic")->currentText(), c.logic);
  EXPECT_EQ(Control<QLineEdit>(*main, "SearchValueTwo")->isVisible(), c.upperShown);
  if (c.upperShown) EXPECT_EQ(Control<QLineEdit>(*main, "SearchValueTwo")->text(), c.upper);
  // A load leaves the suppression switched on; it ends when the user opens the field list, as the
  // arrow key test below shows.
  EXPECT_TRUE(main->Search().IsFieldClickSuppressed());
}

// Each label names its test, so it must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Editor, LoadShows, ::testing::ValuesIn(kLoadCases),
                         [](const auto& info) { return std::string(info.param.label); });

// The editor and the current reference may differ after a load. The name field shows the list
// entry, which is the section name, while CurrentReference keeps the stored DisplayName.
TEST_F(EditorTest, LoadShowsTheListEntryAndKeepsTheCurrentReference) {
  services.AddReference("Clients", "/data/phone/~phone.isd", "6", "F L");
  // Deliberately unlike the section name, so the checks can tell the two sources apart.
  Store("Clients", "DisplayName", "Old clients");
  Store("Clients", "EmailType", "FAX");
  Store("Clients", "SearchValue", "Berlin");
  Start();

  EXPECT_EQ(Control<QLineEdit>(*main, "DisplayName")->text(), "Clients");
  EXPECT_EQ(Control<QLineEdit>(*main, "TBPath")->text(), "/data/phone/~phone.isd");
  EXPECT_EQ(Control<QComboBox>(*main, "EmailType")->currentText(), "FAX");
  EXPECT_EQ(Control<QLineEdit>(*main, "SearchValue")->text(), "Berlin");
  EXPECT_EQ(main->References().SelectedKey(), "Clients");
  // A reference to the live state, not a copy.
  const ReferenceSettings& current = services.state.CurrentReference;
  EXPECT_EQ(current.DisplayName, "Old clients");
  EXPECT_EQ(current.EmailType, "FAX");
  // The raw number counted from zero; adding one is done just for the display.
  EXPECT_EQ(current.EmailField, "6");
  EXPECT_EQ(current.Path, "/data/phone/~phone.isd");
  EXPECT_EQ(current.DisplayNameFormat, "F L");

  // Apply writes the name shown, which names the section.
  services.messages.answers.push_back(MessageAnswer::Yes);
  QTest::mouseClick(Control<QPushButton>(*main, "ApplyNewData"), Qt::LeftButton);
  EXPECT_EQ(Stored("Clients", "DisplayName"), "Clients");
  // "FAX" is shown after loading, but saving replaces it with "SMTP".
  EXPECT_EQ(Stored("Clients", "EmailType"), "SMTP");
}

// The logic list depends on the stored code. "AM" brings the two category entries and "EQ" the six
// comparisons, while an unknown code changes the text and leaves the entries as they were. The
// order of the three loads matters, because the second is judged by what the first left behind.
TEST_F(EditorTest, LogicCodesRefillTheirOwnListAndOtherTextsKeepTheEntries) {
  services.AddReference("A Categories");
  Store("A Categories", "SearchField", "19");
  Store("A Categories", "SearchLogic", "AM");
  services.AddReference("B Odd");
  Store("B Odd", "SearchField", "00");
  Store("B Odd", "SearchLogic", "XX");
  services.AddReference("C Overlay");
  Store("C Overlay", "SearchField", "04");
  Store("C Overlay", "SearchLogic", "EQ");
  Start();

  EXPECT_EQ(Control<QComboBox>(*main, "Logic")->currentText(), "Any Match");
  EXPECT_EQ(Entries(Control<QComboBox>(*main, "Logic")),
            (std::vector<QString>{"All Matches", "Any Match"}));

  // "XX" belongs to neither list, so the two entries from "A Categories" must still be there.
  main->References().SelectListEntry(1);
  EXPECT_EQ(Control<QComboBox>(*main, "Logic")->currentText(), "XX");
  EXPECT_EQ(Entries(Control<QComboBox>(*main, "Logic")),
            (std::vector<QString>{"All Matches", "Any Match"}));

  // Shows that the shorter list is replaced, not extended, once a known code is loaded.
  main->References().SelectListEntry(2);
  EXPECT_EQ(Control<QComboBox>(*main, "Logic")->currentText(), "=");
  EXPECT_EQ(Entries(Control<QComboBox>(*main, "Logic")),
            (std::vector<QString>{"Between", "Contains", "=", ">", "<", "<>"}));
}

// Puts these controls into a state that loading would not produce for this reference, then loads
// it again and expects to find that state unchanged.
TEST_F(EditorTest, LoadLeavesTheOverlayListTheValueLabelAndTheCategoryFlags) {
  services.AddReference("Clients");
  Start();
  Control<QComboBox>(*main, "OverlayList")->addItem(QStringLiteral("Blue"));
  Control<QComboBox>(*main, "OverlayList")->setEditText(QStringLiteral("typed"));
  Control<QComboBox>(*main, "OverlayList")->show();
  Control<QLineEdit>(*main, "SearchValue")->hide();
  Control<QLabel>(*main, "Label8")->setText(QStringLiteral("Lower Value ... Upper Value"));
  // Twenty-four characters with a single "1" at the end, so a reset or a shortened string would be
  // noticed.
  services.state.CategoryFlags = std::string(23, '0') + "1";

  // The entry is already selected; selecting it from the program still runs a full load.
  main->References().SelectListEntry(0);

  EXPECT_TRUE(Control<QComboBox>(*main, "OverlayList")->isVisible());
  EXPECT_EQ(Control<QComboBox>(*main, "OverlayList")->count(), 1);
  EXPECT_EQ(Control<QComboBox>(*main, "OverlayList")->currentText(), "typed");
  EXPECT_TRUE(Control<QLineEdit>(*main, "SearchValue")->isHidden());
  EXPECT_EQ(Control<QLabel>(*main, "Label8")->text(), "Lower Value ... Upper Value");
  EXPECT_EQ(services.state.CategoryFlags, std::string(23, '0') + "1");
}

// Covers three ways to select an entry: a mouse click, an arrow key and a call from the program.
// Each must bring the editor in line with the list.
TEST_F(EditorTest, EverySelectionLoadsOnceAlsoOfTheSelectedEntry) {
  services.AddReference("Clients", "/data/a/~phone.isd");
  services.AddReference("Suppliers", "/data/b/~phone.isd");
  Start();
  ASSERT_EQ(ShownEntry(), "Clients");

  ClickEntry(1);
  EXPECT_EQ(Control<QLineEdit>(*main, "DisplayName")->text(), "Suppliers");
  // The load updates the shared state along with the controls.
  EXPECT_EQ(services.state.CurrentReference.Path, "/data/b/~phone.isd");

  QTest::keyClick(Control<ReferenceList>(*main, "ExistingABList"), Qt::Key_Up);
  EXPECT_EQ(Control<QLineEdit>(*main, "DisplayName")->text(), "Clients");

  // The program's selection of the entry already selected loads it again, discarding edits.
  Control<QLineEdit>(*main, "DisplayName")->setText(QStringLiteral("edited"));
  main->References().SelectListEntry(0);
  EXPECT_EQ(Control<QLineEdit>(*main, "DisplayName")->text(), "Clients");
  EXPECT_EQ(ShownEntry(), "Clients");
}

// The same key press has two outcomes. While field clicks are suppressed after a load, it changes
// the field and keeps the filter; once the list has been opened, a new field resets the logic,
// clears the value and hides the upper value.
TEST_F(EditorTest, FieldChosenWithArrowKeysAfterALoadChangesOnlyTheField) {
  services.AddReference("Clients");
  Store("Clients", "SearchField", "09");
  Store("Clients", "SearchLogic", "BT");
  Store("Clients", "SearchValue", "A");
  Store("Clients", "SearchValueTwo", "M");
  Start();

  Control<QComboBox>(*main, "SearchField")->setFocus();
  // Moves from "pCity" to the next entry, "pState".
  QTest::keyClick(Control<QComboBox>(*main, "SearchField"), Qt::Key_Down);
  EXPECT_EQ(Control<QComboBox>(*main, "SearchField")->currentText(), "pState");
  EXPECT_EQ(Control<QComboBox>(*main, "Logic")->currentText(), "Between");
  EXPECT_EQ(Control<QLineEdit>(*main, "SearchValue")->text(), "A");
  EXPECT_EQ(Control<QLineEdit>(*main, "SearchValueTwo")->text(), "M");

  // Once the list has been opened every choice is the user's own.
  Control<QComboBox>(*main, "SearchField")->showPopup();
  Control<QComboBox>(*main, "SearchField")->hidePopup();
  EXPECT_FALSE(main->Search().IsFieldClickSuppressed());
  QTest::keyClick(Control<QComboBox>(*main, "SearchField"), Qt::Key_Down);
  EXPECT_EQ(Control<QComboBox>(*main, "SearchField")->currentText(), "pZip");
  // A newly chosen field needs a new logic, so the placeholder replaces "Between".
  EXPECT_EQ(Control<QComboBox>(*main, "Logic")->currentText(), "Choose -->");
  EXPECT_TRUE(Control<QLineEdit>(*main, "SearchValue")->text().isEmpty());
  EXPECT_TRUE(Control<QLineEdit>(*main, "SearchValueTwo")->isHidden());
}

}  // namespace
}  // namespace corvane::testing
