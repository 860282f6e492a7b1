// Apply: its checks in order, the ten writes, and where the list and the layout end.

#include "editor_fixture.h"
#include "platform/qt/text_codec.h"
#include "ui/twips.h"

namespace corvane::testing {
namespace {

// The order matters: the last test reads the stored values back in this order and compares them by
// position, and the update test expects its ten store calls in the same sequence.
const std::vector<std::string> kTenKeys = {
    "DisplayName", "Path",        "EmailField",  "EmailType",      "DisplayNameFormat",
    "SearchField", "SearchValue", "SearchLogic", "SearchValueTwo", "OmitBlankAddresses"};

// Each test drives the real window and judges Apply by four traces: the messages shown, the
// store's call log, the stored values, and the list and layout afterwards. An answer to the update
// question has to be queued before Apply, because the question is asked while Apply runs.
class ApplyTest : public EditorTest {
 protected:
  // Two listed references, the first one shown in the opened editor.
  void StartEditing() {
    // Both references hold values that Apply accepts, so a test that spoils one field gets the
    // message for that field. The third argument is the stored field number, counted from zero:
    // "4" shows as 5.
    services.AddReference("Clients", "/data/phone/~phone.isd", "4");
    services.AddReference("Suppliers", "/data/other/~phone.isd", "9", "F L");
    Start();
    main->RunCommand(kModifyCommand);
    // ASSERT_TRUE returns from the enclosing function, which therefore has to return void.
    ASSERT_TRUE(main->Layout().EditExpanded);
    // Drops what the setup may have logged, so that an empty log later means Apply itself made no
    // logged call.
    services.store.log.clear();
  }
  // Flattens the log to "operation section key" in call order. Values are left out, so tests that
  // care about them read the store as well.
  std::vector<std::string> WrittenKeys() const {
    std::vector<std::string> keys;
    for (const auto& call : services.store.log)
      keys.push_back(call.operation + " " + call.section + " " + call.key);
    return keys;
  }
  // Compares the real height of the frame too, since the two flags alone would not show a frame
  // that was never shrunk.
  bool Collapsed() const {
    return !main->Layout().EditExpanded && !main->Layout().AdvancedExpanded &&
           HeightTwips(Control<QGroupBox>(*main, "Frame2")) == main->Layout().BaseFrameHeight;
  }
};

// With several inputs missing at once, the name check comes first and ends Apply, so one message
// appears rather than a series.
TEST_F(ApplyTest, EverythingEmptyShowsOnlyTheFirstMessage) {
  StartEditing();
  for (QLineEdit* edit :
       {Control<QLineEdit>(*main, "DisplayName"), Control<QLineEdit>(*main, "TBPath"),
        Control<QLineEdit>(*main, "eMailField"), Control<QLineEdit>(*main, "SearchValue")})
    edit->clear();
  Control<QComboBox>(*main, "SearchField")->setCurrentIndex(-1);
  Control<QComboBox>(*main, "Logic")->setCurrentIndex(-1);
  Apply();

  // Fatal on purpose: front() below needs at least one message.
  ASSERT_EQ(Messages(),
            (std::vector<QString>{"Please supply a reference to the new Address Book."}));
  const auto& shown = services.messages.shown.front();
  EXPECT_EQ(shown.title, kAppTitle);
  EXPECT_EQ(shown.icon, MessageIcon::Critical);
  EXPECT_EQ(shown.buttons, MessageButtons::Ok);
  EXPECT_EQ(Focus(), Control<QLineEdit>(*main, "DisplayName"));
  EXPECT_TRUE(services.store.log.empty());
}

// One way to spoil the valid editor, with the message and the object name of the control that must
// then have the focus.
struct RefusalCase {
  const char* label;
  // A function taking the window, because the table is built before a window exists.
  std::function<void(MainWindow&)> change;
  const char* message;
  const char* focus;
};
// GoogleTest finds this overload by argument lookup and prints the label instead of the bytes of
// the struct.
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.label; }

// The field number must lie between 1 and 20 before it is rounded: "0.6" and "20.2" are refused
// although they would round to 1 and 20. Text without a leading number, such as "five", gets the
// same message as an empty field.
const RefusalCase kRefusals[] = {
    {"EmptyName", [](MainWindow& w) { Control<QLineEdit>(w, "DisplayName")->clear(); },
     "Please supply a reference to the new Address Book.", "DisplayName"},
    {"NameEndingInBackslash",
     [](MainWindow& w) { Control<QLineEdit>(w, "DisplayName")->setText("Clients\\"); },
     "The name must not end with a backslash.", "DisplayName"},
    {"NameWithEmptyLevel",
     [](MainWindow& w) { Control<QLineEdit>(w, "DisplayName")->setText("Clients\\\\2024"); },
     "The name must not hold two backslashes in a row.", "DisplayName"},
    {"NameWithLineBreak",
     [](MainWindow& w) {
       // The line breaks sit inside the text, not at its end, so trimming the ends would not make
       // this name acceptable.
       Control<QLineEdit>(w, "DisplayName")->setText("X\r\n[HKEY_CURRENT_USER]\r\n\"Evil\"=\"1\"");
     },
     "The name must not hold a line break, a tab or another control character.", "DisplayName"},
    {"EmptyPath", [](MainWindow& w) { Control<QLineEdit>(w, "TBPath")->clear(); },
     "Please supply a location for the new Address Book.", "TBPath"},
    {"BetweenWithoutUpperValue",
     [](MainWindow& w) {
       // No search field is chosen here, so the upper value is demanded because of the logic
       // alone. "Between" comes first, and the upper value is emptied afterwards.
       Choose(Control<QComboBox>(w, "Logic"), "Between");
       Control<QLineEdit>(w, "SearchValueTwo")->clear();
     },
     "Upper Limit must be supplied.", "SearchValueTwo"},
    {"FieldNumberEmpty", [](MainWindow& w) { Control<QLineEdit>(w, "eMailField")->clear(); },
     "Please supply a telephone field number.", "eMailField"},
    {"FieldNumberZero", [](MainWindow& w) { Control<QLineEdit>(w, "eMailField")->setText("0"); },
     "Please supply a telephone field number.", "eMailField"},
    {"FieldNumberLetters",
     [](MainWindow& w) { Control<QLineEdit>(w, "eMailField")->setText("five"); },
     "Please supply a telephone field number.", "eMailField"},
    {"FieldNumber21", [](MainWindow& w) { Control<QLineEdit>(w, "eMailField")->setText("21"); },
     "Please supply a telephone field number.", "eMailField"},
    {"FieldNumberNegative",
     [](MainWindow& w) { Control<QLineEdit>(w, "eMailField")->setText("-5"); },
     "Please supply a telephone field number.", "eMailField"},
    {"FieldNumberBelowOne",
     [](MainWindow& w) { Control<QLineEdit>(w, "eMailField")->setText("0.6"); },
     "Please supply a telephone field number.", "eMailField"},
    {"FieldNumberAboveTwenty",
     [](MainWindow& w) { Control<QLineEdit>(w, "eMailField")->setText("20.2"); },
     "Please supply a telephone field number.", "eMailField"},
};

class ApplyRefuses : public ApplyTest, public ::testing::WithParamInterface<RefusalCase> {};

// Runs once per row of kRefusals. A refusal must leave the store untouched and the editor open, so
// that the user can correct the input.
TEST_P(ApplyRefuses, WithItsMessageAndFocusAndWritesNothing) {
  const RefusalCase& c = GetParam();
  StartEditing();
  // Spoils the field after the editor has loaded the reference; a load afterwards would put the
  // stored value back.
  c.change(*main);
  Apply();

  EXPECT_EQ(Messages(), (std::vector<QString>{c.message}));
  // Stops here if nothing has the focus, since the next line dereferences the pointer.
  ASSERT_NE(Focus(), nullptr);
  EXPECT_EQ(Focus()->objectName(), c.focus);
  EXPECT_TRUE(services.store.log.empty());
  EXPECT_TRUE(main->Layout().EditExpanded);
}

// The labels become part of the test names, so they must be unique and consist of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Editor, ApplyRefuses, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.label); });

// Unlike the other refusals, this one moves the focus by a Tab key press, so the result depends on
// the tab order and on Logic being visible.
TEST_F(ApplyTest, FieldWithoutLogicMovesTheFocusOnToLogic) {
  StartEditing();
  // Where both can be seen: Tab never moves into a control below the layout's frame.
  main->RunCommand(kAdvancedCommand);
  ShowComboText(Control<QComboBox>(*main, "SearchField"), "pCity");
  // Logic must be really empty, both as index and as text. The placeholder "Choose -->" counts as
  // text and would get past this check.
  Control<QComboBox>(*main, "Logic")->setCurrentIndex(-1);
  Control<QComboBox>(*main, "Logic")->setEditText(QString());
  Apply();

  EXPECT_EQ(Messages(), (std::vector<QString>{"Search Logic must be supplied."}));
  // Exactly one Tab: a second one would carry the focus past Logic.
  EXPECT_EQ(services.keys.tabs, 1);
  // Lets pending events run before the focus is read.
  QApplication::processEvents();
  EXPECT_EQ(Focus(), Control<QComboBox>(*main, "Logic"));
  EXPECT_TRUE(services.store.log.empty());
}

// What is typed, what lands in the store, and what the editor shows after loading it again. The
// stored number is one lower than the shown one.
struct FieldNumberCase {
  const char* typed;
  const char* stored;
  const char* shownAgain;
};
void PrintTo(const FieldNumberCase& c, std::ostream* os) { *os << c.typed; }

class ApplyFieldNumber : public ApplyTest, public ::testing::WithParamInterface<FieldNumberCase> {};

// The name stays "Clients", so Apply asks, updates and then loads the first entry, which is this
// same reference. The number shown at the end therefore comes from the store, not from the typed
// text. For "2.5" the store gets 2, where cutting off the decimals would give 1, and the editor
// shows 3; "1.4" gives 0 and shows 1. " 7th" is read as 7 and stored as 6.
TEST_P(ApplyFieldNumber, StoredCountedFromZeroAndShownCountedFromOne) {
  const FieldNumberCase& c = GetParam();
  StartEditing();
  Control<QLineEdit>(*main, "eMailField")->setText(c.typed);
  // Queued before Apply, because a name already in the list raises the update question.
  services.messages.answers.push_back(MessageAnswer::Yes);
  Apply();

  EXPECT_EQ(Stored("Clients", "EmailField"), c.stored);
  EXPECT_EQ(Control<QLineEdit>(*main, "eMailField")->text(), c.shownAgain);
}

INSTANTIATE_TEST_SUITE_P(
    Editor, ApplyFieldNumber,
    ::testing::Values(FieldNumberCase{"5", "4", "5"}, FieldNumberCase{"1", "0", "1"},
                      FieldNumberCase{"20", "19", "20"}, FieldNumberCase{" 7th", "6", "7"},
                      FieldNumberCase{"2.5", "2", "3"}, FieldNumberCase{"1.4", "0", "1"}));

// The three values stored first are ones an update must replace: "FAX" becomes "SMTP", "y" becomes
// "N", and the leftover upper value is removed.
TEST_F(ApplyTest, UpdateWritesTheTenValuesInOrderAndShowsTheFirstEntry) {
  StartEditing();
  Store("Suppliers", "EmailType", "FAX");
  Store("Suppliers", "OmitBlankAddresses", "y");
  Store("Suppliers", "SearchValueTwo", "stale");
  // Selecting the entry loads the values just stored; the editor was still showing "Clients".
  ClickEntry(1);
  // Just the capital "Y" ticks the box, so Apply is going to write "N" over the "y".
  ASSERT_FALSE(Control<QCheckBox>(*main, "OmitChecked")->isChecked());
  services.store.log.clear();
  services.messages.answers.push_back(MessageAnswer::Yes);
  Apply();

  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(
      services.messages.shown[0].text,
      "This reference has already been used ... The information will be updated ... Continue?");
  EXPECT_EQ(services.messages.shown[0].icon, MessageIcon::Question);
  EXPECT_EQ(services.messages.shown[0].buttons, MessageButtons::YesNo);
  const std::string section = "Address Books\\Suppliers";
  // Without "Between" the upper value is deleted, yet the deletion keeps its place as the ninth of
  // the ten calls.
  EXPECT_EQ(WrittenKeys(),
            (std::vector<std::string>{
                "Write " + section + " DisplayName", "Write " + section + " Path",
                "Write " + section + " EmailField", "Write " + section + " EmailType",
                "Write " + section + " DisplayNameFormat", "Write " + section + " SearchField",
                "Write " + section + " SearchValue", "Write " + section + " SearchLogic",
                "DeleteValue " + section + " SearchValueTwo",
                "Write " + section + " OmitBlankAddresses"}));
  EXPECT_EQ(Stored("Suppliers", "EmailType"), "SMTP");
  EXPECT_EQ(Stored("Suppliers", "DisplayNameFormat"), "F L");
  // Loaded as 10 and reduced by one again on saving, so an untouched number survives an update.
  EXPECT_EQ(Stored("Suppliers", "EmailField"), "9");
  EXPECT_EQ(Stored("Suppliers", "OmitBlankAddresses"), "N");

  EXPECT_EQ(ListEntries(), (std::vector<QString>{"Clients", "Suppliers"}));
  // After an update the first entry is shown, not the one that was updated.
  EXPECT_EQ(ShownEntry(), "Clients");
  EXPECT_EQ(Control<QLineEdit>(*main, "DisplayName")->text(), "Clients");
  EXPECT_TRUE(Control<ReferenceList>(*main, "ExistingABList")->isEnabled());
  EXPECT_TRUE(Collapsed());
}

TEST_F(ApplyTest, NoToTheQuestionWritesNothingAndStaysInTheEditor) {
  StartEditing();
  // Differs from the loaded 5, so a reload after the refusal would be noticed.
  Control<QLineEdit>(*main, "eMailField")->setText("12");
  services.messages.answers.push_back(MessageAnswer::No);
  Apply();

  EXPECT_TRUE(services.store.log.empty());
  EXPECT_EQ(Focus(), Control<QLineEdit>(*main, "DisplayName"));
  EXPECT_EQ(Control<QLineEdit>(*main, "eMailField")->text(), "12");
  EXPECT_TRUE(main->Layout().EditExpanded);
}

// The changed name makes this a new reference, so no question is asked. Fields left alone, such as
// the path, are saved with the values of the reference that was loaded.
TEST_F(ApplyTest, NewNameSavesANewReferenceShownAsTheLastEntry) {
  StartEditing();
  Control<QLineEdit>(*main, "DisplayName")->setText("Clients by fax");
  Control<QLineEdit>(*main, "eMailField")->setText("3");
  // Option 1 is stored as "F L", as checked below.
  Control<QRadioButton>(*main, "ABDisplayNameFormat", 1)->setChecked(true);
  Apply();

  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(ListEntries(), (std::vector<QString>{"Clients", "Suppliers", "Clients by fax"}));
  EXPECT_EQ(ShownEntry(), "Clients by fax");
  EXPECT_EQ(Control<QLineEdit>(*main, "DisplayName")->text(), "Clients by fax");
  EXPECT_EQ(main->References().SelectedKey(), "Clients by fax");
  EXPECT_TRUE(Collapsed());
  EXPECT_EQ(Stored("Clients by fax", "DisplayNameFormat"), "F L");
  EXPECT_EQ(Stored("Clients by fax", "EmailField"), "2");
  EXPECT_EQ(Stored("Clients by fax", "Path"), "/data/phone/~phone.isd");
  // The old reference stays as it was.
  EXPECT_EQ(Stored("Clients", "EmailField"), "4");
}

// Names are matched without regard to case, and the spelling already listed wins: "SUPPLIERS" is
// saved as "Suppliers". The other values come from the panel, which still holds those of
// "Clients", so the path of "Suppliers" is overwritten as well.
TEST_F(ApplyTest, NameDifferingOnlyInCaseUpdatesThatEntry) {
  StartEditing();
  Control<QLineEdit>(*main, "DisplayName")->setText("SUPPLIERS");
  Control<QLineEdit>(*main, "eMailField")->setText("7");
  services.messages.answers.push_back(MessageAnswer::Yes);
  Apply();

  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(services.messages.shown[0].icon, MessageIcon::Question);
  EXPECT_EQ(ListEntries(), (std::vector<QString>{"Clients", "Suppliers"}));
  EXPECT_EQ(Stored("Suppliers", "DisplayName"), "Suppliers");
  EXPECT_EQ(Stored("Suppliers", "EmailField"), "6");
  EXPECT_EQ(Stored("Suppliers", "Path"), "/data/phone/~phone.isd");
  EXPECT_EQ(ShownEntry(), "Clients");
}

// Apply must not add the list entry or close the editor unless the writing succeeded.
TEST_F(ApplyTest, RefusedWriteListsNothingNewAndKeepsTheTypedValues) {
  StartEditing();
  services.store.refuseWrites = true;
  Control<QLineEdit>(*main, "DisplayName")->setText("Fresh");
  Control<QLineEdit>(*main, "eMailField")->setText("3");
  Apply();

  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(services.messages.shown[0].icon, MessageIcon::Critical);
  EXPECT_TRUE(Messages()[0].contains("The settings store is read-only."));
  EXPECT_EQ(ListEntries(), (std::vector<QString>{"Clients", "Suppliers"}));
  // The failure must not leave an empty section behind, which a later start could list.
  EXPECT_FALSE(services.store.HasSection("Address Books\\Fresh"));
  EXPECT_TRUE(main->Layout().EditExpanded);
  EXPECT_EQ(Control<QLineEdit>(*main, "DisplayName")->text(), "Fresh");
  EXPECT_EQ(Control<QLineEdit>(*main, "eMailField")->text(), "3");

  // Once the store takes it, the same Apply saves it.
  services.store.refuseWrites = false;
  // Forgets the error, so the check below sees just the messages of the second Apply. That one
  // asks nothing, because "Fresh" never got into the list.
  services.messages.shown.clear();
  Apply();
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(ListEntries(), (std::vector<QString>{"Clients", "Suppliers", "Fresh"}));
}

// Follows one reference through two updates: first with "Between", then with the logic changed to
// "=".
TEST_F(ApplyTest, UpperValueKeptForBetweenAndRemovedForOtherLogic) {
  services.AddReference("Range");
  Store("Range", "SearchField", "09");
  Store("Range", "SearchLogic", "BT");
  Store("Range", "SearchValue", "A");
  Store("Range", "SearchValueTwo", "M");
  Start();
  main->RunCommand(kModifyCommand);

  services.messages.answers.push_back(MessageAnswer::Yes);
  Apply();
  EXPECT_EQ(Stored("Range", "SearchLogic"), "BT");
  EXPECT_EQ(Stored("Range", "SearchValueTwo"), "M");
  // isVisible() also requires the parents to be visible, whereas isHidden() further down reports
  // just the control's own state.
  EXPECT_TRUE(Control<QLineEdit>(*main, "SearchValueTwo")->isVisible());
  EXPECT_EQ(Control<QLineEdit>(*main, "SearchValueTwo")->text(), "M");

  // The change of logic alone hides the upper value and resets the label, before anything is
  // saved.
  Choose(Control<QComboBox>(*main, "Logic"), "=");
  EXPECT_TRUE(Control<QLineEdit>(*main, "SearchValueTwo")->isHidden());
  EXPECT_EQ(Control<QLabel>(*main, "Label8")->text(), "Search Value");
  services.messages.answers.push_back(MessageAnswer::Yes);
  Apply();
  EXPECT_EQ(Stored("Range", "SearchLogic"), "EQ");
  // The key itself has to be gone; an empty value would not do.
  EXPECT_FALSE(services.store.HasKey("Address Books\\Range", "SearchValueTwo"));
}

// An unknown code is shown as it is but not written back: "XX" turns into an empty logic, while
// the field "00" beside it is kept.
TEST_F(ApplyTest, LogicTextsThatAreNoEntryAreSavedEmpty) {
  services.AddReference("Odd");
  Store("Odd", "SearchField", "00");
  Store("Odd", "SearchLogic", "XX");
  Start();
  EXPECT_EQ(Control<QComboBox>(*main, "Logic")->currentText(), "XX");

  services.messages.answers.push_back(MessageAnswer::Yes);
  Apply();
  EXPECT_EQ(Stored("Odd", "SearchLogic"), "");
  EXPECT_EQ(Stored("Odd", "SearchField"), "00");

  // A field just chosen shows "Choose -->", which passes the check and is no logic either.
  Choose(Control<QComboBox>(*main, "SearchField"), "Company");
  ASSERT_EQ(Control<QComboBox>(*main, "Logic")->currentText(), "Choose -->");
  services.messages.answers.push_back(MessageAnswer::Yes);
  Apply();
  // One update question from each Apply, as the messages are not cleared in between.
  EXPECT_EQ(Messages().size(), 2u);
  EXPECT_EQ(Stored("Odd", "SearchField"), "01");
  EXPECT_EQ(Stored("Odd", "SearchLogic"), "");
}

// A number that matches no field loads as an empty field, and Apply then saves it empty. The logic
// "EQ" stays: a logic without a field is accepted, unlike a field without a logic.
TEST_F(ApplyTest, UnknownStoredFieldIsSavedWithoutAField) {
  services.AddReference("Unknown");
  Store("Unknown", "SearchField", "40");
  Store("Unknown", "SearchLogic", "EQ");
  Store("Unknown", "SearchValue", "x");
  Start();
  EXPECT_EQ(Control<QComboBox>(*main, "SearchField")->currentText(), "");

  services.messages.answers.push_back(MessageAnswer::Yes);
  Apply();
  EXPECT_TRUE(Messages().size() == 1u);
  EXPECT_EQ(Stored("Unknown", "SearchField"), "");
  EXPECT_EQ(Stored("Unknown", "SearchLogic"), "EQ");
}

// The list and the editor hold Qt strings while the store and SelectedKey() hold encoded bytes, so
// each check compares in the form its side uses.
TEST_F(ApplyTest, NonAsciiNameRoundTripsThroughStoreListAndEditor) {
  // Stored in the platform's own encoding: UTF-8, or the ANSI code page on Windows.
  const std::string stored = corvane::FromQt(QStringLiteral("Müller Fax"));
  StartEditing();
  Control<QLineEdit>(*main, "DisplayName")->setText(QStringLiteral("Müller Fax"));
  Apply();

  EXPECT_EQ(ListEntries().back(), QStringLiteral("Müller Fax"));
  EXPECT_EQ(Stored(stored, "DisplayName"), stored);
  EXPECT_TRUE(services.store.HasSection("Address Books\\" + stored));

  // Closes the first window before a second one opens on the same store, so the list has to be
  // built from what was saved.
  main.reset();
  Start();
  EXPECT_EQ(ListEntries(),
            (std::vector<QString>{"Clients", "Suppliers", QStringLiteral("Müller Fax")}));
  main->References().SelectListEntry(2);
  EXPECT_EQ(Control<QLineEdit>(*main, "DisplayName")->text(), QStringLiteral("Müller Fax"));
  EXPECT_EQ(main->References().SelectedKey(), stored);
}

// A reference typed into the panel, with a filter, is read back with exactly these values.
TEST_F(ApplyTest, TypedFilteredReferenceReadsBackWithItsTenValues) {
  services.AddReference("Clients");
  // With "No" here, the New command below leads into the panel.
  services.store.Put("Main", "Corvane Wizard", "No");
  Start();
  // The command asks for the file straight away, so the answer has to be waiting.
  services.fileDialogs.answers.push_back(QStringLiteral("/data/berlin/~phone.isd"));
  main->RunCommand(kNewCommand);
  ASSERT_FALSE(Control<ReferenceList>(*main, "ExistingABList")->isEnabled());

  // The placeholder in the name field is selected at this point, so the keys replace it.
  QTest::keyClicks(Control<QLineEdit>(*main, "DisplayName"), "Berlin Fax");
  Type(Control<QLineEdit>(*main, "eMailField"), "3");
  QTest::mouseClick(Control<QRadioButton>(*main, "ABDisplayNameFormat", 1), Qt::LeftButton);
  // The field comes before the logic and the values, because choosing a field resets the logic and
  // clears the values.
  Choose(Control<QComboBox>(*main, "SearchField"), "pCity");
  QTest::keyClicks(Control<QComboBox>(*main, "SearchField"),
                   "zz");  // dropped: the field stays as chosen
  Choose(Control<QComboBox>(*main, "Logic"), "Between");
  Type(Control<QLineEdit>(*main, "SearchValue"), "A");
  Type(Control<QLineEdit>(*main, "SearchValueTwo"), "K");
  // A click toggles the box, and it starts out clear, as "Clients" was loaded without the option.
  QTest::mouseClick(Control<QCheckBox>(*main, "OmitChecked"), Qt::LeftButton);
  Apply();

  EXPECT_TRUE(Messages().empty());
  // In the order of kTenKeys. The typed 3 is stored as "2", "pCity" as "09" and "Between" as "BT";
  // "SMTP" is written without having been typed.
  const std::vector<std::string> expected = {
      "Berlin Fax", "/data/berlin/~phone.isd", "2", "SMTP", "F L", "09", "A", "BT", "K", "Y"};
  std::vector<std::string> stored;
  for (const std::string& key : kTenKeys) stored.push_back(Stored("Berlin Fax", key));
  EXPECT_EQ(stored, expected);
  EXPECT_EQ(ListEntries(), (std::vector<QString>{"Clients", "Berlin Fax"}));
  EXPECT_EQ(ShownEntry(), "Berlin Fax");
  EXPECT_TRUE(Control<ReferenceList>(*main, "ExistingABList")->isEnabled());
  EXPECT_TRUE(Collapsed());
}

}  // namespace
}  // namespace corvane::testing
