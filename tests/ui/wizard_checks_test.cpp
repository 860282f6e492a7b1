// What the wizard checks before it lets the user on: the path, the description and the
// telephone field number; and the boxes that feed them (Browse, the path's key filter, the
// copy of the description into the main window).

#include <QClipboard>
#include <cctype>

#include "wizard_fixture.h"

namespace corvane::testing {
namespace {

using WizardChecksTest = WizardTest;

// An empty path box holds the user on page 5 without any message, unlike a listed description,
// which is refused with a message box.
TEST_F(WizardChecksTest, StaysOnTheFilePageWithoutAPath) {
  Open(5);
  Next();
  EXPECT_EQ(ShownPage(), 5);
  EXPECT_TRUE(services.messages.shown.empty());
}

// FillIn gets past page 5 because Browse supplies a path. Typing the empty description enters
// nothing, so its next click leaves page 6 on show and it returns there; the "1" is never typed.
TEST_F(WizardChecksTest, StaysOnTheDescriptionPageWhenItIsEmpty) {
  Open(5);
  FillIn(QStringLiteral("/data/~phone.isd"), QString(), QStringLiteral("1"));
  EXPECT_EQ(ShownPage(), 6);
  EXPECT_TRUE(services.messages.shown.empty());
  EXPECT_EQ(wizard->focusWidget(), Control<QLineEdit>(*wizard, "DisplayName"));
}

// Only the list is consulted; a listed name in other letter case names the same store
// section and is refused like the name itself. A name the store cannot take is refused with
// the store's reason.
struct DescriptionCase {
  // Becomes the last part of the test's name, so it must be unique among the rows and hold only
  // letters, digits and underscores.
  const char* name;
  const char* description;
  bool accepted;
  // For accepted rows neither the icon nor the message start is read, because the test returns
  // before it looks at a message.
  MessageIcon icon;
  const char* messageStart;
};
// GoogleTest finds this by argument lookup and prints the row's name in failures instead of the
// struct's raw bytes.
void PrintTo(const DescriptionCase& c, std::ostream* os) { *os << c.name; }

// The list comparison ignores case but not blanks: "OFFICE" matches "Office", while "office " with
// its trailing blank is a new name. After C++ escaping, the last two rows read \Office and
// Home\\Office, so one begins with a backslash and the other has nothing between two of them.
const DescriptionCase kDescriptions[] = {
    {"Listed", "Office", false, MessageIcon::Information,
     "This description has already been used."},
    {"ListedInOtherCase", "OFFICE", false, MessageIcon::Information,
     "This description has already been used."},
    {"ListedPlusBlank", "office ", true, MessageIcon::Information, ""},
    {"StoredButUnlisted", "Unlisted", true, MessageIcon::Information, ""},
    {"LeadingBackslash", "\\Office", false, MessageIcon::Critical,
     "This description cannot be used."},
    {"EmptyLevel", "Home\\\\Office", false, MessageIcon::Critical,
     "This description cannot be used."},
};

// WithParamInterface adds GetParam to the ordinary wizard fixture, so the rows run with the same
// set-up and helpers as the plain tests.
class WizardDescriptionTest : public WizardTest,
                              public ::testing::WithParamInterface<DescriptionCase> {};

TEST_P(WizardDescriptionTest, RefusesNamesTheListOrTheStoreAlreadyHolds) {
  const DescriptionCase& c = GetParam();
  // Office goes into both the store and the main window's list, Unlisted into the store alone.
  // That difference lets the StoredButUnlisted row pass.
  ListReference("Office");
  services.AddReference("Unlisted");
  Open(5);
  FillIn(QStringLiteral("/data/~phone.isd"), QString::fromLatin1(c.description),
         QStringLiteral("1"));
  // The field number "1" is valid, so an accepted description carries FillIn through page 7 to
  // page 8.
  if (c.accepted) {
    EXPECT_EQ(ShownPage(), 8);
    EXPECT_TRUE(services.messages.shown.empty());
    return;
  }
  EXPECT_EQ(ShownPage(), 6);
  EXPECT_EQ(wizard->focusWidget(), Control<QLineEdit>(*wizard, "DisplayName"));
  // This must be an ASSERT: calling front() on an empty list of messages is undefined, so the test
  // has to stop here.
  ASSERT_EQ(services.messages.shown.size(), 1u);
  const auto& message = services.messages.shown.front();
  EXPECT_TRUE(message.text.startsWith(QString::fromLatin1(c.messageStart)))
      << message.text.toStdString();
  EXPECT_EQ(message.icon, c.icon);
  EXPECT_EQ(message.title, "Corvane v1.1");
  if (c.icon == MessageIcon::Critical) {
    EXPECT_GT(message.text.size(), QString::fromLatin1(c.messageStart).size()) << "says why";
  }
}

INSTANTIATE_TEST_SUITE_P(Descriptions, WizardDescriptionTest, ::testing::ValuesIn(kDescriptions),
                         [](const auto& info) { return std::string(info.param.name); });

// Stores a reference after a refused attempt, to show that the refused text leaves no trace in the
// store.
TEST_F(WizardChecksTest, RefusedNameIsNeverWritten) {
  ListReference("Office");
  Open(5);
  FillIn(QStringLiteral("/data/~phone.isd"), QStringLiteral("Trailing\\"), QStringLiteral("1"));
  ASSERT_EQ(ShownPage(), 6);
  // FillIn stopped on page 6 with the refused text still in the box. setText replaces it, where
  // typed keys would be added to it.
  Control<QLineEdit>(*wizard, "DisplayName")->setText(QStringLiteral("Fixed"));
  Next();
  Control<QLineEdit>(*wizard, "eMailField")->setText(QStringLiteral("1"));
  // With Office listed, page 9 is the last: these three clicks go from 7 to 8, from 8 to 9, and
  // then finish.
  Next();
  Next();
  Next();
  EXPECT_FALSE(wizard->isVisible());
  // Looks at each logged call whatever its operation, so touching a section with the refused name
  // fails the test even if nothing is written to it.
  for (const auto& call : services.store.log) {
    EXPECT_EQ(call.section.find("Trailing"), std::string::npos) << call.section;
  }
  EXPECT_EQ(Stored("Fixed", "DisplayName"), "Fixed");
}

// The field number is read as the number a text begins with; 1 to 20 pass, and the store
// receives one less, rounded.
struct FieldCase {
  const char* text;
  bool passes;
  // Read only for rows that pass; the others return before anything is stored.
  const char* stored;
};
void PrintTo(const FieldCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

const FieldCase kFields[] = {
    {"0", false, ""},    {"21", false, ""},   {"", false, ""},    {"abc", false, ""},
    {"-3", false, ""},   {"20.4", false, ""}, {"1", true, "0"},   {"20", true, "19"},
    {"7abc", true, "6"}, {"  7", true, "6"},  {"2.5", true, "2"}, {"19.6", true, "19"},
};

class WizardFieldTest : public WizardTest, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(WizardFieldTest, KeepsPageSevenUnlessTheNumberLiesFromOneToTwenty) {
  const FieldCase& c = GetParam();
  // A listed reference makes page 9 the last, so the two clicks after page 8 finish the wizard.
  ListReference("Office");
  Open(5);
  FillIn(QStringLiteral("/data/~phone.isd"), QStringLiteral("Clients"),
         QString::fromLatin1(c.text));
  EXPECT_TRUE(services.messages.shown.empty());
  if (!c.passes) {
    EXPECT_EQ(ShownPage(), 7);
    EXPECT_EQ(wizard->focusWidget(), Control<QLineEdit>(*wizard, "eMailField"));
    return;
  }
  ASSERT_EQ(ShownPage(), 8);
  Next();
  Next();
  EXPECT_FALSE(wizard->isVisible());
  EXPECT_EQ(Stored("Clients", "EmailField"), c.stored);
}

INSTANTIATE_TEST_SUITE_P(Fields, WizardFieldTest, ::testing::ValuesIn(kFields),
                         [](const auto& info) {
                           // Parameter names may hold only letters, digits and underscores, so
                           // other characters become underscores: "20.4" gives Stays_20_4 and "-3"
                           // gives Stays__3. The empty text gives Stays_empty.
                           std::string name = info.param.passes ? "Passes_" : "Stays_";
                           for (char c : std::string(info.param.text)) {
                             // The cast matters because isalnum is undefined for negative values
                             // other than EOF, and plain char may be signed.
                             name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           }
                           return info.param.text[0] ? name : name + "empty";
                         });

TEST_F(WizardChecksTest, BrowseFillsBothPathBoxesWithTheDialogSettings) {
  services.store.Put("Settings", "DefaultFolder", "/home/user/phone");
  // A value set beforehand shows that cancelling the dialog leaves the main window's box alone
  // rather than clearing it.
  Control<QLineEdit>(*main, "TBPath")->setText(QStringLiteral("kept"));
  Open(5);
  QTest::mouseClick(Control<QPushButton>(*wizard, "BrosweTB"),
                    Qt::LeftButton);  // unscripted: the user cancels
  EXPECT_EQ(Control<QLineEdit>(*main, "TBPath")->text(), "kept");
  EXPECT_TRUE(Control<QLineEdit>(*wizard, "TBPath")->text().isEmpty());

  services.fileDialogs.answers.push_back(QStringLiteral("/home/user/phone/~phone.isd"));
  QTest::mouseClick(Control<QPushButton>(*wizard, "BrosweTB"), Qt::LeftButton);
  EXPECT_EQ(Control<QLineEdit>(*main, "TBPath")->text(), "/home/user/phone/~phone.isd");
  EXPECT_EQ(Control<QLineEdit>(*wizard, "TBPath")->text(), "/home/user/phone/~phone.isd");

  // The cancelled dialog counts as a request too, so back() is the one that was answered.
  ASSERT_EQ(services.fileDialogs.requests.size(), 2u);
  ExpectPhonebookRequest(services.fileDialogs.requests.back(), "/home/user/phone", false);
  EXPECT_TRUE(services.messages.shown.empty());
}

TEST_F(WizardChecksTest, TypingIntoThePathChangesNothingButDeleteStillWorks) {
  Open(5);
  services.fileDialogs.answers.push_back(QStringLiteral("/data/~phone.isd"));
  QTest::mouseClick(Control<QPushButton>(*wizard, "BrosweTB"), Qt::LeftButton);
  // Gives Ctrl+V something to paste; with an empty clipboard the unchanged path would prove
  // nothing.
  QApplication::clipboard()->setText(QStringLiteral("/elsewhere/"));
  QLineEdit* path = Control<QLineEdit>(*wizard, "TBPath");
  path->setFocus();
  path->setCursorPosition(0);
  QTest::keyClicks(path, QStringLiteral("xyz/"));
  QTest::keyClick(path, Qt::Key_Backspace);
  QTest::keyClick(path, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(path->text(), "/data/~phone.isd");
  // The cursor is still at position 0, so Delete takes the leading slash.
  QTest::keyClick(path, Qt::Key_Delete);
  EXPECT_EQ(path->text(), "data/~phone.isd");
  // The keys as an X server sends them: Delete carries the text "\x7f"; the others none.
  const auto x11Key = [path](Qt::Key key, const QString& text) {
    // Built by hand so that the test sets the event's text itself. sendEvent delivers before it
    // returns, which is why the events can live on the stack.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(path, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(path, &release);
  };
  x11Key(Qt::Key_Delete, QStringLiteral("\x7f"));
  EXPECT_EQ(path->text(), "ata/~phone.isd");
  // End and Left place the cursor before the final "d", so the next Delete turns ".isd" into
  // ".is". This also shows that the cursor keys pass the filter.
  x11Key(Qt::Key_End, QString());
  x11Key(Qt::Key_Left, QString());
  x11Key(Qt::Key_Delete, QStringLiteral("\x7f"));
  EXPECT_EQ(path->text(), "ata/~phone.is");
  x11Key(Qt::Key_Home, QString());
  x11Key(Qt::Key_Delete, QStringLiteral("\x7f"));
  EXPECT_EQ(path->text(), "ta/~phone.is");
  x11Key(Qt::Key_X, QStringLiteral("x"));
  EXPECT_EQ(path->text(), "ta/~phone.is");
  // Enter still reaches the default button.
  QTest::keyClick(path, Qt::Key_Return);
  // The shortened path "ta/~phone.is" still lets the user on, so page 5 does not insist on the
  // .isd ending.
  EXPECT_EQ(ShownPage(), 6);
}

TEST_F(WizardChecksTest, LeavingTheDescriptionCopiesItIntoTheMainWindow) {
  ListReference("Office");
  Open(5);
  services.fileDialogs.answers.push_back(QStringLiteral("/data/~phone.isd"));
  QTest::mouseClick(Control<QPushButton>(*wizard, "BrosweTB"), Qt::LeftButton);
  Next();
  ASSERT_EQ(wizard->focusWidget(), Control<QLineEdit>(*wizard, "DisplayName"));
  QTest::keyClicks(Control<QLineEdit>(*wizard, "DisplayName"), QStringLiteral("Clients"));
  EXPECT_TRUE(Control<QLineEdit>(*main, "DisplayName")->text().isEmpty());
  // Typing alone leaves the main window's box empty; moving the focus away with Tab makes the
  // copy.
  QTest::keyClick(Control<QLineEdit>(*wizard, "DisplayName"), Qt::Key_Tab);
  EXPECT_EQ(Control<QLineEdit>(*main, "DisplayName")->text(), "Clients");
  Cancel();
  EXPECT_FALSE(wizard->isVisible());
  // Cancel does not take the copied description back.
  EXPECT_EQ(Control<QLineEdit>(*main, "DisplayName")->text(), "Clients");
}

}  // namespace
}  // namespace corvane::testing
