// The walk through the wizard's pages: where Next and Back lead, the two openings, the
// caption of NextButton and the texts each page shows.

#include "wizard_fixture.h"

namespace corvane::testing {
namespace {

using WizardWalkTest = WizardTest;

// Walks the wizard by its own buttons and checks which page is shown, what is enabled and what
// ends up stored. Open(-1) starts at page 0 and Open(5) at the file page; from there Next and Back
// follow one route, 0, 1, 4, 5 and on through 9 to 10, with pages 2 and 3 passed over. Whether
// references were listed beforehand decides if the walk ends on page 9 or on page 10. The
// fixture's services stand in for state, store, messages, file dialogs and program starts, so
// tests prepare them before the click that uses them and read them afterwards.
TEST_F(WizardWalkTest, OpensAtPageZeroWithBackUnavailable) {
  Open(-1);
  EXPECT_EQ(ShownPage(), 0);
  EXPECT_EQ(services.state.WizardPage, 0);
  EXPECT_FALSE(Control<QPushButton>(*wizard, "BackButton")->isEnabled());
  EXPECT_TRUE(Control<QPushButton>(*wizard, "NextButton")->isEnabled());
  EXPECT_TRUE(Control<QPushButton>(*wizard, "NextButton")->isDefault());
  EXPECT_EQ(Control<QPushButton>(*wizard, "NextButton")->text(), "Next ->");
  EXPECT_FALSE(services.state.Loading);
  EXPECT_FALSE(Control<QCheckBox>(*wizard, "NormalFeatures")->isVisible());
}

// The jump works both ways: Next leads from 1 to 4 and Back from 4 to 1. The window title follows
// the page in both directions, and reaching page 0 again disables BackButton.
TEST_F(WizardWalkTest, NextFromPageOnePassesOverPagesTwoAndThree) {
  Open(-1);
  Next();
  EXPECT_EQ(ShownPage(), 1);
  Next();
  EXPECT_EQ(ShownPage(), 4);
  EXPECT_EQ(services.state.WizardPage, 4);
  EXPECT_EQ(wizard->windowTitle(), "Learning About Corvane");
  Back();
  EXPECT_EQ(ShownPage(), 1);
  EXPECT_EQ(wizard->windowTitle(), "Learning About Address Books");
  Back();
  EXPECT_EQ(ShownPage(), 0);
  EXPECT_FALSE(Control<QPushButton>(*wizard, "BackButton")->isEnabled());
}

// Back follows the page order and not the pages visited: nothing before page 5 was seen here, yet
// it leads through 4 and 1 to 0.
TEST_F(WizardWalkTest, OpensAtTheFilePageAndBacksDownToPageZero) {
  Open(5);
  EXPECT_EQ(ShownPage(), 5);
  EXPECT_TRUE(Control<QPushButton>(*wizard, "BackButton")->isEnabled());
  EXPECT_TRUE(Control<QPushButton>(*wizard, "NextButton")->isEnabled());
  EXPECT_EQ(wizard->windowTitle(), "Creating A New Reference");
  EXPECT_FALSE(services.state.Loading);
  // Opening directly at the file page must not raise a message, even though no file has been
  // chosen.
  EXPECT_TRUE(services.messages.shown.empty());
  for (int expected : {4, 1, 0}) {
    Back();
    EXPECT_EQ(ShownPage(), expected);
  }
  EXPECT_FALSE(Control<QPushButton>(*wizard, "BackButton")->isEnabled());
}

// Without references the last page asks for the service; with references Next on page 9
// saves at once and the last page is never seen.
struct WalkCase {
  // Ends up in the test's name, so it must be unique and keep to letters, digits and underscores.
  const char* name;
  bool referencesBefore;
};
// Lets GoogleTest print the case by name in its output instead of dumping the struct's bytes.
void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.name; }

class WizardWalkToEndTest : public WizardTest, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(WizardWalkToEndTest, WalksFromPageZeroToFinish) {
  if (GetParam().referencesBefore) ListReference("Office");
  // Taken before the wizard opens; the checks at the end use it both as the old count and as the
  // index of the appended row.
  const int listedBefore = Control<ReferenceList>(*main, "ExistingABList")->count();
  Open(-1);
  // Begins with the opening page, so the list compared below holds the start as well as each
  // step's result.
  std::vector<int> pages{ShownPage()};
  while (ShownPage() != 5) {
    Next();
    pages.push_back(ShownPage());
  }
  EXPECT_EQ(pages, (std::vector<int>{0, 1, 4, 5}));
  FillIn(QStringLiteral("/data/phone/~phone.isd"), QStringLiteral("Clients"), QStringLiteral("3"));
  EXPECT_EQ(ShownPage(), 8);
  Next();
  EXPECT_EQ(ShownPage(), 9);
  // On the first arrival page 9 still says "Next ->", in both cases, although with references this
  // very click saves and closes.
  EXPECT_EQ(Control<QPushButton>(*wizard, "NextButton")->text(), "Next ->");
  Next();

  if (GetParam().referencesBefore) {
    EXPECT_FALSE(wizard->isVisible());
    EXPECT_FALSE(Control<QPushButton>(*wizard, "AddService")->isVisible());
    EXPECT_EQ(wizard->result(), QDialog::Accepted);
  } else {
    // Asserted, because the steps below click buttons of a wizard that must still be open.
    ASSERT_TRUE(wizard->isVisible());
    EXPECT_EQ(ShownPage(), 10);
    EXPECT_EQ(Control<QPushButton>(*wizard, "NextButton")->text(), "Finish");
    EXPECT_TRUE(Control<QPushButton>(*wizard, "AddService")->isVisible());
    EXPECT_EQ(wizard->windowTitle(), "Creating A New Reference");
    Back();
    EXPECT_EQ(ShownPage(), 9);
    // The caption set on page 10 stays after Back: page 9 now reads "Finish", though Next from
    // there leads to page 10 again and does not end the wizard.
    EXPECT_EQ(Control<QPushButton>(*wizard, "NextButton")->text(), "Finish");
    // Without references, page 9 saves nothing; the section appears only once Next is pressed on
    // page 10.
    EXPECT_FALSE(services.store.HasSection("Address Books\\Clients"));
    Next();
    EXPECT_EQ(ShownPage(), 10);
    Next();
    EXPECT_FALSE(wizard->isVisible());
  }

  EXPECT_EQ(Stored("Clients", "Path"), "/data/phone/~phone.isd");
  // The field number is typed counting from 1 and stored counting from 0: the "3" given to FillIn
  // is stored as "2".
  EXPECT_EQ(Stored("Clients", "EmailField"), "2");
  ASSERT_EQ(Control<ReferenceList>(*main, "ExistingABList")->count(), listedBefore + 1);
  // The new reference is appended: in a list that had n rows it stands at index n, the old count.
  EXPECT_EQ(Control<ReferenceList>(*main, "ExistingABList")->text(listedBefore), "Clients");
  EXPECT_TRUE(Control<ReferenceList>(*main, "ExistingABList")->selectedRows().isEmpty());
  // One write of the preference for the whole walk, also when page 10 was reached twice.
  EXPECT_EQ(PreferenceWrites(), (std::vector<std::string>{"Yes"}));
}

// Runs the walk once per case, named after it, such as
// References/WizardWalkToEndTest.WalksFromPageZeroToFinish/WithReferences.
INSTANTIATE_TEST_SUITE_P(References, WizardWalkToEndTest,
                         ::testing::Values(WalkCase{"WithoutReferences", false},
                                           WalkCase{"WithReferences", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Enter presses the button that has the focus or else the default one: the focus that a
// step takes from a hidden field must not land on Back.
TEST_F(WizardWalkTest, EnterAloneWalksForwardFromTheDescription) {
  // With a reference listed, Enter on page 9 finishes the wizard, so the test needs no step on
  // page 10.
  ListReference("Office");
  Open(5);
  // Queued before the click, since the click is what asks for a file.
  services.fileDialogs.answers.push_back(QStringLiteral("/data/~phone.isd"));
  QTest::mouseClick(Control<QPushButton>(*wizard, "BrosweTB"), Qt::LeftButton);
  Next();
  ASSERT_EQ(ShownPage(), 6);
  // Looks up the focus anew at each call, so the key goes to whatever the last step left focused.
  // From page 6 on the test clicks nothing and sets no focus itself; a step that left it on Back
  // would show as a wrong page.
  auto enter = [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); };
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Clients"));
  enter();
  ASSERT_EQ(ShownPage(), 7);
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("4"));
  enter();
  ASSERT_EQ(ShownPage(), 8);
  enter();
  EXPECT_EQ(ShownPage(), 9);
  enter();
  EXPECT_FALSE(wizard->isVisible());
  EXPECT_EQ(Stored("Clients", "EmailField"), "3");
}

// A successful start hides AddService but leaves the wizard on page 10. Going Back and then Next
// counts as a new arrival and shows the button again, because no reference has been listed yet.
TEST_F(WizardWalkTest, ShowsAddServiceAtEveryArrivalWhileTheListIsEmpty) {
  Open(-1);
  WalkToPage9();
  Next();
  ASSERT_TRUE(Control<QPushButton>(*wizard, "AddService")->isVisible());
  QTest::mouseClick(Control<QPushButton>(*wizard, "AddService"), Qt::LeftButton);
  EXPECT_EQ(services.programs.starts, 1);
  EXPECT_FALSE(Control<QPushButton>(*wizard, "AddService")->isVisible());
  EXPECT_EQ(ShownPage(), 10);
  Back();
  Next();
  EXPECT_TRUE(Control<QPushButton>(*wizard, "AddService")->isVisible());
}

// A failed start leaves the button in place so that the user can try again; the second click here
// succeeds and hides it.
TEST_F(WizardWalkTest, FailedControlPanelStartKeepsTheButtonAndSaysSo) {
  services.programs.succeed = false;
  Open(-1);
  WalkToPage9();
  Next();
  QTest::mouseClick(Control<QPushButton>(*wizard, "AddService"), Qt::LeftButton);
  EXPECT_TRUE(Control<QPushButton>(*wizard, "AddService")->isVisible());
  ASSERT_EQ(services.messages.shown.size(), 1u);
  const auto& message = services.messages.shown.front();
  EXPECT_EQ(message.text, "Sorry, we could not start your Messaging System.");
  EXPECT_EQ(message.title, "Corvane v1.1");
  EXPECT_EQ(message.icon, MessageIcon::Information);
  EXPECT_EQ(message.buttons, MessageButtons::Ok);
  services.programs.succeed = true;
  QTest::mouseClick(Control<QPushButton>(*wizard, "AddService"), Qt::LeftButton);
  EXPECT_FALSE(Control<QPushButton>(*wizard, "AddService")->isVisible());
  // Still the one message from the failure: a successful start says nothing.
  EXPECT_EQ(services.messages.shown.size(), 1u);
}

// The body texts where joining matters: blanks inside and at the end of pieces, and the
// double break of the last page. Captions are kept exactly as built, CR LF included.
struct BodyCase {
  // Index of the page's own SubHdr and BigLabel, as in "SubHdr(4)".
  int page;
  const char* subHeader;
  const char* body;
};

const BodyCase kBodies[] = {
    {4, "Setting Up Nimbra32 Phonebook Access ...",
     "Corvane allows you to create many references to your Nimbra32 Phonebook providing different "
     "views of the information stored there.\r\n\r\nYou can use different phone fields to provide "
     "the electonic address values (i.e., one view could provide Fax Numbers, while another view "
     "could provide eMail addresses) for very flexible access.  There are also advanced filtering "
     "options for your use while defining views of your Phonebook.  We will let you explore "
     "these, within Corvane, at a later time.\r\n\r\nNow lets start building the first reference "
     "to your Nimbra32 Phonebook !"},
    {5, "Locating Your Nimbra32 Phonebook ...",
     "Lets show Corvane where your Nimbra32 Phonebook is ... \r\n\r\nClick on the Browse button "
     "and move to the data folder containing your phonebook file ... remember that it is named "
     "~phone.isd ..."},
    {10, "Don't Forget This Important Step ...",
     "You have one final, AND VERY IMPORTANT, step to take before Win95/NT applications can "
     "begin to access your Nimbra32 Phonebook.\r\n\r\n\r\n\r\nThe Service called 'Address "
     "Book(s) by Dovrenix' must be added to the list of Services within your Messaging System "
     "(usually MS Exchange).  Please, at your convenience start your Messaging System and "
     "perform this action."},
};

// Sets the page number in the shared state and calls FillPageTexts directly, so page 10 can be
// checked without walking there.
TEST_F(WizardWalkTest, PagesShowTheirTextsJoinedWithParagraphBreaks) {
  Open(-1);
  for (const BodyCase& c : kBodies) {
    SCOPED_TRACE(c.page);
    services.state.WizardPage = static_cast<int16_t>(c.page);
    wizard->FillPageTexts();
    EXPECT_EQ(Control<QLabel>(*wizard, "SubHdr", c.page)->text(), c.subHeader);
    EXPECT_EQ(Control<QLabel>(*wizard, "BigLabel", c.page)->text(), c.body);
  }
  // Each page has labels of its own: page 4's header is still there after page 10 was filled.
  EXPECT_EQ(Control<QLabel>(*wizard, "Header", 10)->text(), "Use Your Messaging System");
  EXPECT_EQ(Control<QLabel>(*wizard, "Header", 4)->text(), "Let Corvane Work For You");
  // The two pages that the walk passes over have no body text.
  EXPECT_TRUE(Control<QLabel>(*wizard, "BigLabel", 2)->text().isEmpty());
  EXPECT_TRUE(Control<QLabel>(*wizard, "BigLabel", 3)->text().isEmpty());
}

}  // namespace
}  // namespace corvane::testing
