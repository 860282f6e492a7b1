// The search features: field, logic and overlay choices, and the texts that only lists set.

#include <QClipboard>
#include <QCompleter>

#include "editor_fixture.h"
#include "platform/qt/text_codec.h"

namespace corvane::testing {
namespace {

// The order counts, since the tests compare whole lists and step through the entries with the
// arrow keys.
const std::vector<QString> kComparisons = {"Between", "Contains", "=", ">", "<", "<>"};

class SearchTest : public EditorTest {
 protected:
  // The reference must be stored before Start() brings up the window. Its value "Berlin" gives the
  // tests something that has to be cleared or overwritten, so an empty result proves that the code
  // acted.
  void StartAdvanced() {
    services.AddReference("Clients", "/data/phone/~phone.isd");
    Store("Clients", "SearchValue", "Berlin");
    Start();
    main->RunCommand(kAdvancedCommand);
  }
};

TEST_F(SearchTest, OrdinaryFieldOffersTheComparisonsAndMovesOnToLogic) {
  StartAdvanced();
  // Fills and shows the upper value by hand, so that the checks below can tell that choosing a
  // field both clears and hides it.
  Control<QLineEdit>(*main, "SearchValueTwo")->setText(QStringLiteral("old"));
  Control<QLineEdit>(*main, "SearchValueTwo")->show();
  Choose(Control<QComboBox>(*main, "SearchField"), "Company");

  EXPECT_EQ(Entries(Control<QComboBox>(*main, "Logic")), kComparisons);
  // The prompt is only text in the edit part; the entries compared just above do not contain it.
  EXPECT_EQ(Control<QComboBox>(*main, "Logic")->currentText(), "Choose -->");
  EXPECT_EQ(Control<QLineEdit>(*main, "SearchValue")->text(), "");
  EXPECT_EQ(Control<QLineEdit>(*main, "SearchValueTwo")->text(), "");
  EXPECT_TRUE(Control<QLineEdit>(*main, "SearchValueTwo")->isHidden());
  // The focus moves on by a single Tab sent through the scripted keys. Choosing "Overlay" sends
  // none, as a later test checks.
  EXPECT_EQ(services.keys.tabs, 1);
  EXPECT_EQ(Focus(), Control<QComboBox>(*main, "Logic"));
}

// Hiding the upper value is not clearing it: the text stays in the hidden box when the logic
// changes. Choosing another field, in contrast, empties it.
TEST_F(SearchTest, BetweenShowsTheUpperValueAndAnotherLogicHidesItKeepingItsText) {
  StartAdvanced();
  Choose(Control<QComboBox>(*main, "SearchField"), "pZip");
  Choose(Control<QComboBox>(*main, "Logic"), "Between");
  EXPECT_TRUE(Control<QLineEdit>(*main, "SearchValueTwo")->isVisible());
  EXPECT_EQ(Control<QLabel>(*main, "Label8")->text(), "Lower Value ... Upper Value");
  EXPECT_EQ(Focus(), Control<QLineEdit>(*main, "SearchValue"));

  Type(Control<QLineEdit>(*main, "SearchValueTwo"), "99999");
  Choose(Control<QComboBox>(*main, "Logic"), "=");
  EXPECT_TRUE(Control<QLineEdit>(*main, "SearchValueTwo")->isHidden());
  EXPECT_EQ(Control<QLabel>(*main, "Label8")->text(), "Search Value");
  EXPECT_EQ(Control<QLineEdit>(*main, "SearchValueTwo")->text(), "99999");
}

TEST_F(SearchTest, TypedCharactersNeverReachFieldOrLogic) {
  StartAdvanced();
  Choose(Control<QComboBox>(*main, "SearchField"), "pCity");
  Choose(Control<QComboBox>(*main, "Logic"), "Contains");
  // Gives the two paste shortcuts below something to insert; with an empty clipboard they would
  // change nothing and prove nothing.
  QApplication::clipboard()->setText(QStringLiteral("pasted"));

  for (QComboBox* combo :
       {Control<QComboBox>(*main, "SearchField"), Control<QComboBox>(*main, "Logic")}) {
    // The text is compared with what stood there before the keys, so the same steps serve for both
    // boxes whatever each one shows.
    const QString before = combo->currentText();
    combo->setFocus();
    QTest::keyClicks(combo, "abc 1");
    QTest::keyClick(combo, Qt::Key_Backspace);
    QTest::keyClick(combo, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(combo, Qt::Key_Insert, Qt::ShiftModifier);
    // Return in an editable combo box normally adds the typed text to its list, which is why the
    // entry counts are checked after the loop.
    QTest::keyClick(combo, Qt::Key_Return);
    EXPECT_EQ(combo->currentText(), before) << combo->objectName().toStdString();
  }
  // The full counts show that none of the keys above added an entry to either list.
  EXPECT_EQ(Control<QComboBox>(*main, "SearchField")->count(), 72);
  EXPECT_EQ(Control<QComboBox>(*main, "Logic")->count(), 6);

  // Keys that type nothing still work: the arrows choose, Delete clears the filter field.
  QTest::keyClick(Control<QComboBox>(*main, "Logic"), Qt::Key_Down);
  // One step down from "Contains", the second comparison, leads to "=", the third.
  EXPECT_EQ(Control<QComboBox>(*main, "Logic")->currentText(), "=");
  // With the whole text selected, a single Delete empties the box instead of removing one
  // character.
  Control<QComboBox>(*main, "SearchField")->lineEdit()->selectAll();
  QTest::keyClick(Control<QComboBox>(*main, "SearchField"), Qt::Key_Delete);
  EXPECT_EQ(Control<QComboBox>(*main, "SearchField")->currentText(), "");

  // The overlay list takes typing.
  Control<QComboBox>(*main, "OverlayList")->show();
  QTest::keyClicks(Control<QComboBox>(*main, "OverlayList"), "Blue");
  EXPECT_EQ(Control<QComboBox>(*main, "OverlayList")->currentText(), "Blue");
}

// The phonebook's index 5, opened only under the name the reference's path gives.
class OverlayTest : public SearchTest {
 protected:
  // Runs before the window is started, so the library is in place when "Overlay" is chosen. The
  // file name is the reference's path without its ".isd" ending; a walk that asked for another
  // name would find nothing.
  void SetUp() override {
    index.onlyFile = "/data/phone/~phone";
    services.isam = &isam;
  }
  // "Blue" stands twice to show that repeated values are offered once. The byte E9 is "é" in the
  // Windows ANSI code page for Western Europe, so the text has to be converted before it is shown.
  MemoryIndexIsam index{{"Blue", "Blue", "Caf\xE9", "Green", "Red"}};
  // Wraps the index above and therefore has to be declared after it, since members are constructed
  // in the order of their declaration.
  LoggingIsam isam{index};
};

// Follows one overlay choice from the index to the store: the five raw values become four entries,
// the chosen one moves into the search value, and Apply() writes it out.
TEST_F(OverlayTest, ValuesFoundAreOfferedBehindTheSelectedPrompt) {
  StartAdvanced();
  Choose(Control<QComboBox>(*main, "SearchField"), "Overlay");

  EXPECT_EQ(Entries(Control<QComboBox>(*main, "OverlayList")),
            (std::vector<QString>{"Blue", QStringLiteral("Café"), "Green", "Red"}));
  EXPECT_TRUE(Control<QComboBox>(*main, "OverlayList")->isVisible());
  EXPECT_TRUE(Control<QLineEdit>(*main, "SearchValue")->isHidden());
  // The list takes the place of the search value box, so both must have the same corner and only
  // one of them may be visible.
  EXPECT_EQ(Control<QComboBox>(*main, "OverlayList")->x(),
            Control<QLineEdit>(*main, "SearchValue")->x());
  EXPECT_EQ(Control<QComboBox>(*main, "OverlayList")->y(),
            Control<QLineEdit>(*main, "SearchValue")->y());
  EXPECT_EQ(Control<QComboBox>(*main, "OverlayList")->currentText(), "Select From List -------->");
  // The prompt is selected so that the first typed character replaces it; otherwise typed text
  // would be added to the prompt.
  EXPECT_EQ(Control<QComboBox>(*main, "OverlayList")->lineEdit()->selectedText(),
            "Select From List -------->");
  EXPECT_EQ(Focus(), Control<QComboBox>(*main, "OverlayList"));
  // An overlay can only be compared for equality, so the list shrinks from six comparisons to one,
  // already chosen, and the user has no logic to pick.
  EXPECT_EQ(Entries(Control<QComboBox>(*main, "Logic")), (std::vector<QString>{"="}));
  EXPECT_EQ(Control<QComboBox>(*main, "Logic")->currentText(), "=");
  EXPECT_EQ(services.keys.tabs, 0);

  Choose(Control<QComboBox>(*main, "OverlayList"), QStringLiteral("Café"));
  EXPECT_EQ(Control<QLineEdit>(*main, "SearchValue")->text(), QStringLiteral("Café"));
  EXPECT_TRUE(Control<QComboBox>(*main, "OverlayList")->isHidden());
  EXPECT_TRUE(Control<QLineEdit>(*main, "SearchValue")->isVisible());

  // Answers are scripted: this one has to be queued before Apply(), which asks for confirmation.
  services.messages.answers.push_back(MessageAnswer::Yes);
  Apply();
  // The store holds short codes, not the texts shown: "Overlay" is written as "04" and "=" as
  // "EQ".
  EXPECT_EQ(Stored("Clients", "SearchField"), "04");
  EXPECT_EQ(Stored("Clients", "SearchLogic"), "EQ");
  // In the platform's own encoding: UTF-8, or the ANSI code page on Windows.
  EXPECT_EQ(Stored("Clients", "SearchValue"), corvane::FromQt(QStringLiteral("Café")));
}

// The field, logic and overlay lists are chosen from or typed into, never completed: none of
// their line edits has a completer, also once the overlay list has its values. The address
// type keeps the completer over its list that every editable combo box has.
TEST_F(OverlayTest, OnlyTheAddressTypeHasACompleter) {
  StartAdvanced();
  Choose(Control<QComboBox>(*main, "SearchField"), "Overlay");
  for (const char* name : {"SearchField", "Logic", "OverlayList"}) {
    EXPECT_EQ(Control<QComboBox>(*main, name)->lineEdit()->completer(), nullptr) << name;
  }
  QCompleter* types = Control<QComboBox>(*main, "EmailType")->completer();
  // Asserted, not just expected, because the lines below dereference the pointer.
  ASSERT_NE(types, nullptr);
  EXPECT_EQ(types->model(), Control<QComboBox>(*main, "EmailType")->model());
  EXPECT_EQ(types->completionMode(), QCompleter::InlineCompletion);
}

// Typing, unlike choosing an entry, leaves the search value box empty. Apply() must therefore take
// the value from the overlay list itself.
TEST_F(OverlayTest, TypedValueStaysInTheListAndIsStored) {
  StartAdvanced();
  Choose(Control<QComboBox>(*main, "SearchField"), "Overlay");
  QTest::keyClicks(Control<QComboBox>(*main, "OverlayList"), "Purple");
  EXPECT_EQ(Control<QComboBox>(*main, "OverlayList")->currentText(), "Purple");
  EXPECT_EQ(Control<QLineEdit>(*main, "SearchValue")->text(), "");

  services.messages.answers.push_back(MessageAnswer::Yes);
  Apply();
  EXPECT_EQ(Stored("Clients", "SearchValue"), "Purple");
}

// The prompt must not be mistaken for a value. As "Berlin" was stored at the start, the empty
// result also shows that the old value was overwritten.
TEST_F(OverlayTest, PromptLeftStandingStoresNoValue) {
  StartAdvanced();
  Choose(Control<QComboBox>(*main, "SearchField"), "Overlay");
  services.messages.answers.push_back(MessageAnswer::Yes);
  Apply();
  EXPECT_EQ(Stored("Clients", "SearchValue"), "");
}

// Two values compete here: "Purple", left in the overlay list, and "Green", loaded with the second
// reference. The loaded one has to win when nothing was changed after loading.
TEST_F(OverlayTest, LoadedOverlayReferenceKeepsItsValueWhenAppliedUnchanged) {
  services.AddReference("Clients", "/data/phone/~phone.isd");  // listed first, as stored first
  services.AddReference("Colours", "/data/phone/~phone.isd");
  Store("Colours", "SearchField", "04");
  Store("Colours", "SearchLogic", "EQ");
  Store("Colours", "SearchValue", "Green");
  StartAdvanced();
  // The rest of the test relies on the order of the list, since ClickEntry(1) has to reach
  // "Colours".
  ASSERT_EQ(ShownEntry(), "Clients");

  // An overlay value typed for one reference, then another reference loaded: the list
  // still shows the typed text, and the loaded value is what is saved.
  Choose(Control<QComboBox>(*main, "SearchField"), "Overlay");
  QTest::keyClicks(Control<QComboBox>(*main, "OverlayList"), "Purple");
  ClickEntry(1);
  // These three assertions establish the conflict; if the list no longer showed "Purple", the
  // final checks would pass without testing anything.
  ASSERT_EQ(Control<QLineEdit>(*main, "SearchValue")->text(), "Green");
  ASSERT_TRUE(Control<QComboBox>(*main, "OverlayList")->isVisible());
  ASSERT_EQ(Control<QComboBox>(*main, "OverlayList")->currentText(), "Purple");

  services.messages.answers.push_back(MessageAnswer::Yes);
  Apply();
  EXPECT_EQ(Stored("Colours", "SearchValue"), "Green");
  EXPECT_EQ(Stored("Colours", "SearchLogic"), "EQ");
}

// One way to end up without values: either the library is there and the index is empty, or there
// is no library at all.
struct EmptyWalkCase {
  const char* label;
  bool missingLibrary;
};
// Found by GoogleTest through the parameter's namespace, so a failure names the case by its label
// and not by its raw bytes.
void PrintTo(const EmptyWalkCase& c, std::ostream* os) { *os << c.label; }

class OverlayWithoutValues : public SearchTest,
                             public ::testing::WithParamInterface<EmptyWalkCase> {
 protected:
  void SetUp() override {
    index.onlyFile = "/data/phone/~phone";
    // For the missing library the pointer in the services is simply not set; the members below
    // exist in both cases.
    if (!GetParam().missingLibrary) services.isam = &isam;
  }
  MemoryIndexIsam index{{}};
  LoggingIsam isam{index};
};

// Both cases must look alike to the user: an empty list with the focus, no prompt and no message
// box.
TEST_P(OverlayWithoutValues, ShowsTheEmptyListWithTheFocus) {
  StartAdvanced();
  Choose(Control<QComboBox>(*main, "SearchField"), "Overlay");

  EXPECT_TRUE(Control<QComboBox>(*main, "OverlayList")->isVisible());
  EXPECT_TRUE(Control<QLineEdit>(*main, "SearchValue")->isHidden());
  EXPECT_EQ(Control<QComboBox>(*main, "OverlayList")->count(), 0);
  // With nothing to select from, the "Select From List" prompt is left out too.
  EXPECT_EQ(Control<QComboBox>(*main, "OverlayList")->currentText(), "");
  EXPECT_EQ(Focus(), Control<QComboBox>(*main, "OverlayList"));
  EXPECT_EQ(Control<QComboBox>(*main, "Logic")->currentText(), "=");
  EXPECT_TRUE(services.messages.shown.empty());
  // The log of calls makes sense only where a library was there to be called.
  if (!GetParam().missingLibrary) {
    EXPECT_EQ(isam.open.fileName, "/data/phone/~phone");
    // The walk ends after its first read finds nothing, and the file that was opened is still
    // closed.
    EXPECT_EQ(isam.Operations(),
              (std::vector<std::string>{"VmxOpen", "VmxBOF", "next read", "VmxClose"}));
  }
}

// The label becomes the end of the test's name, as in ".../NoValueFound", so labels must be unique
// and consist of letters and digits without spaces.
INSTANTIATE_TEST_SUITE_P(Search, OverlayWithoutValues,
                         ::testing::Values(EmptyWalkCase{"NoValueFound", false},
                                           EmptyWalkCase{"MissingLibrary", true}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace corvane::testing
