// The new reference typed into the panel, Browse and Cancel.

#include "editor_fixture.h"

namespace corvane::testing {
namespace {

// Starts on the second reference so that a return to the first entry can be seen. Its values
// differ from those of "Clients" in path, number, format, filter and omit flag, which shows what a
// step clears, reloads or leaves alone.
class NewReferenceTest : public EditorTest {
 protected:
  // Two references; the second one, with a "Between" filter and blank addresses omitted,
  // is shown.
  void StartOnSecond() {
    services.AddReference("Clients", "/data/a/~phone.isd");
    services.AddReference("Suppliers", "/data/b/~phone.isd", "5", "F L");
    Store("Suppliers", "SearchField", "09");
    Store("Suppliers", "SearchLogic", "BT");
    Store("Suppliers", "SearchValue", "A");
    Store("Suppliers", "SearchValueTwo", "M");
    Store("Suppliers", "OmitBlankAddresses", "Y");
    // The folder that both file dialogs are expected to start in.
    services.store.Put("Settings", "DefaultFolder", "/home/user/phone books");
    Start();
    // Start() shows the first entry, so the second one has to be selected.
    ClickEntry(1);
  }
};

// No answers are queued, so both dialogs end as cancelled; what counts here is how each was
// requested.
TEST_F(NewReferenceTest, FileDialogsArePreparedAlikeInTheirStyles) {
  StartOnSecond();
  main->Editor().NewReferenceInPanel();
  QTest::mouseClick(Control<QPushButton>(*main, "BrosweTB"), Qt::LeftButton);

  // Fatal, because the loop indexes both requests.
  ASSERT_EQ(services.fileDialogs.requests.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    // Names the dialog in a failure message, as both share one check.
    SCOPED_TRACE(i == 0 ? "new reference" : "Browse");
    ExpectPhonebookRequest(services.fileDialogs.requests[i], "/home/user/phone books", i == 1);
  }
}

// Choosing a file does not select or load a reference. It clears most of the panel and locks the
// list until the user finishes or cancels.
TEST_F(NewReferenceTest, ChosenFileClearsThePanelAndLocksTheList) {
  StartOnSecond();
  // A copy, so that the later comparison is with the state before the command.
  const ReferenceSettings before = services.state.CurrentReference;
  services.fileDialogs.answers.push_back(QStringLiteral("/data/new/~phone.isd"));
  main->Editor().NewReferenceInPanel();

  EXPECT_TRUE(main->Layout().EditExpanded);
  EXPECT_FALSE(Control<ReferenceList>(*main, "ExistingABList")->isEnabled());
  EXPECT_EQ(Control<QLineEdit>(*main, "TBPath")->text(), "/data/new/~phone.isd");
  EXPECT_EQ(Control<QComboBox>(*main, "EmailType")->currentText(), "");
  // Empty rather than 1: a new reference gets no default number, and Apply refuses it until one is
  // typed.
  EXPECT_EQ(Control<QLineEdit>(*main, "eMailField")->text(), "");
  EXPECT_TRUE(Control<QRadioButton>(*main, "ABDisplayNameFormat", 0)->isChecked());
  EXPECT_EQ(Control<QComboBox>(*main, "SearchField")->currentText(), "");
  EXPECT_EQ(Control<QComboBox>(*main, "SearchField")->currentIndex(), -1);
  EXPECT_EQ(Control<QLineEdit>(*main, "SearchValue")->text(), "");
  EXPECT_EQ(Control<QComboBox>(*main, "Logic")->currentText(), "");
  // The text is cleared but the six entries remain to choose from.
  EXPECT_EQ(Control<QComboBox>(*main, "Logic")->count(), 6);
  EXPECT_EQ(Focus(), Control<QLineEdit>(*main, "DisplayName"));
  EXPECT_EQ(Control<QLineEdit>(*main, "DisplayName")->text(), "Please Enter a Description.");
  // Selected in full, so the first key typed replaces the hint.
  EXPECT_EQ(Control<QLineEdit>(*main, "DisplayName")->selectedText(),
            "Please Enter a Description.");
  // What the path leaves alone.
  EXPECT_TRUE(Control<QCheckBox>(*main, "OmitChecked")->isChecked());
  EXPECT_TRUE(Control<QLineEdit>(*main, "SearchValueTwo")->isVisible());
  EXPECT_EQ(Control<QLineEdit>(*main, "SearchValueTwo")->text(), "M");
  EXPECT_EQ(services.state.CurrentReference.Path, before.Path);
  EXPECT_EQ(services.state.CurrentReference.DisplayName, before.DisplayName);

  QTest::keyClicks(Control<QLineEdit>(*main, "DisplayName"), "Partners");
  EXPECT_EQ(Control<QLineEdit>(*main, "DisplayName")->text(), "Partners");

  // Cancel gives the list back and shows the first reference.
  QTest::mouseClick(Control<QPushButton>(*main, "CancelNew"), Qt::LeftButton);
  EXPECT_TRUE(Control<ReferenceList>(*main, "ExistingABList")->isEnabled());
  EXPECT_EQ(ShownEntry(), "Clients");
  EXPECT_EQ(Control<QLineEdit>(*main, "DisplayName")->text(), "Clients");
  EXPECT_FALSE(Control<QCheckBox>(*main, "OmitChecked")->isChecked());
  EXPECT_FALSE(main->Layout().EditExpanded);
}

// Cancelling the dialog does not return to "Suppliers", which was shown before, but loads the
// first entry and keeps the editor closed.
TEST_F(NewReferenceTest, CancelledDialogSelectsTheFirstEntryAndChangesNothingElse) {
  StartOnSecond();
  main->Editor().NewReferenceInPanel();

  EXPECT_EQ(ShownEntry(), "Clients");
  EXPECT_EQ(Control<QLineEdit>(*main, "DisplayName")->text(), "Clients");
  EXPECT_TRUE(Control<ReferenceList>(*main, "ExistingABList")->isEnabled());
  EXPECT_FALSE(main->Layout().EditExpanded);
  // The log has not been cleared since the setup, so this covers starting and selecting as well.
  EXPECT_TRUE(services.store.log.empty());
}

// With no first entry to fall back on, nothing is loaded, and the typed name proves it by staying.
TEST_F(NewReferenceTest, CancelledDialogWithAnEmptyListSelectsNothing) {
  StartEmpty();
  Control<QLineEdit>(*main, "DisplayName")->setText(QStringLiteral("typed"));
  main->Editor().NewReferenceInPanel();

  EXPECT_EQ(Control<ReferenceList>(*main, "ExistingABList")->count(), 0);
  EXPECT_EQ(Control<QLineEdit>(*main, "DisplayName")->text(), "typed");
  EXPECT_FALSE(main->Layout().EditExpanded);
}

// The first click finds no queued answer and counts as cancelled, which keeps the old path. The
// second changes the text field but not the current reference.
TEST_F(NewReferenceTest, BrowsePutsTheChosenFileIntoThePathOnly) {
  StartOnSecond();
  QTest::mouseClick(Control<QPushButton>(*main, "BrosweTB"), Qt::LeftButton);
  EXPECT_EQ(Control<QLineEdit>(*main, "TBPath")->text(), "/data/b/~phone.isd");

  services.fileDialogs.answers.push_back(QStringLiteral("/data/c/~phone.isd"));
  QTest::mouseClick(Control<QPushButton>(*main, "BrosweTB"), Qt::LeftButton);
  EXPECT_EQ(Control<QLineEdit>(*main, "TBPath")->text(), "/data/c/~phone.isd");
  EXPECT_EQ(Control<QLineEdit>(*main, "DisplayName")->text(), "Suppliers");
  EXPECT_EQ(services.state.CurrentReference.Path, "/data/b/~phone.isd");
}

// Covers the step from an empty list to one entry, where there is no earlier reference to load
// values from.
TEST_F(NewReferenceTest, FirstReferenceTypedIntoAnEmptyListIsSavedAndShown) {
  StartEmpty();
  services.fileDialogs.answers.push_back(QStringLiteral("/data/new/~phone.isd"));
  main->Editor().NewReferenceInPanel();
  QTest::keyClicks(Control<QLineEdit>(*main, "DisplayName"), "Partners");
  // The smallest number allowed; it is stored as "0".
  Type(Control<QLineEdit>(*main, "eMailField"), "1");
  Apply();

  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(ListEntries(), (std::vector<QString>{"Partners"}));
  EXPECT_EQ(ShownEntry(), "Partners");
  EXPECT_EQ(Stored("Partners", "EmailField"), "0");
  // The option was never touched, and it is written as "N" rather than left out.
  EXPECT_EQ(Stored("Partners", "OmitBlankAddresses"), "N");
}

}  // namespace
}  // namespace corvane::testing
