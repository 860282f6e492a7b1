// The command dispatcher as the toolbar, the File menu and the list reach it, and the
// removal of a reference.

#include <QAction>
#include <QMenu>

#include "main_window_fixture.h"

namespace corvane::testing {
namespace {

using CommandTest = MainWindowTest;

// One way of giving a command: a toolbar button or a menu item.
struct Trigger {
  const char* name;
  // Takes the window as an argument instead of capturing it, so a trigger can be built before the
  // window exists and used on several windows in turn.
  std::function<void(MainWindow&)> fire;
};

// The index is captured by value because the function object outlives this call. The click is sent
// to the button directly, without moving the pointer, so it does not touch the tip by itself.
Trigger ButtonTrigger(const char* name, int index) {
  return {name, [index](MainWindow& window) {
            Control<QAbstractButton>(window, "toolbutton", index)->click();
          }};
}
// Only the pointer to the item name is captured, so the text must live as long as the trigger; the
// callers pass string literals.
Trigger MenuTrigger(const char* name, const char* item) {
  return {name, [item](MainWindow& window) { Control<QAction>(window, item)->trigger(); }};
}

void HoverButton(MainWindow& window, int index) {
  QTest::mouseMove(Control<QAbstractButton>(window, "toolbutton", index), QPoint(5, 5));
  QTest::qWait(1);
}

TEST_F(CommandTest, OnAnEmptyListOnlyNewReferenceDoesAnything) {
  Store({"Clients"});
  Start();
  // The answer is queued before the click, since Delete asks its question while the click is being
  // handled. Removing the only reference is how the test reaches an empty list.
  services.messages.answers.push_back(MessageAnswer::Yes);
  Button(1)->click();
  ASSERT_EQ(Control<ReferenceList>(*window, "ExistingABList")->count(), 0);
  // Drops the question and the store access of the removal above; otherwise the checks after the
  // loop would count them against the ignored commands.
  services.messages.shown.clear();
  services.store.log.clear();
  // This flag shows whether a command got through: the accepted ones below set it, so it has to
  // start out false.
  Layout().IgnoreNextResize = false;

  const Trigger ignored[] = {ButtonTrigger("Modify", 0),
                             ButtonTrigger("Delete", 1),
                             ButtonTrigger("Advanced", 3),
                             ButtonTrigger("Help", 10),
                             ButtonTrigger("Close", 2),
                             MenuTrigger("menu Modify", "mFileModify"),
                             MenuTrigger("menu Delete", "mFileDelete"),
                             MenuTrigger("menu Advanced", "mFileAdvanced"),
                             MenuTrigger("menu Exit", "mFileExit")};
  for (const Trigger& trigger : ignored) {
    SCOPED_TRACE(trigger.name);
    // Button 9 gives a visible tip to watch. An accepted command would hide it, so a tip that is
    // still visible shows that the dispatcher stopped early.
    HoverButton(*window, 9);
    ASSERT_TRUE(Control<QLineEdit>(*window, "ToolTip1")->isVisible());
    trigger.fire(*window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(Control<QLineEdit>(*window, "ToolTip1")->isVisible())
        << "not even the tip is hidden";
    EXPECT_FALSE(Layout().IgnoreNextResize);
    EXPECT_EQ(WindowHeight(), TwipsToPixels(2700));
    EXPECT_FALSE(Layout().EditExpanded);
  }
  EXPECT_EQ(modals.opened, 0);
  EXPECT_TRUE(services.messages.shown.empty());
  EXPECT_TRUE(services.store.log.empty());

  // With "No" stored, New takes the inline path instead of the wizard, which is why the count of
  // opened modals is still 0 after both triggers.
  services.store.Put("Main", "Corvane Wizard", "No");
  const Trigger accepted[] = {ButtonTrigger("New", 9), MenuTrigger("menu New", "mFileNew")};
  for (const Trigger& trigger : accepted) {
    SCOPED_TRACE(trigger.name);
    Layout().IgnoreNextResize = false;
    // Emptied in each round, so finding "No" afterwards proves that this trigger read the
    // preference again rather than leaving the value from the one before.
    State().WizardPreference.clear();
    HoverButton(*window, 0);
    trigger.fire(*window);
    EXPECT_FALSE(Control<QLineEdit>(*window, "ToolTip1")->isVisible());
    EXPECT_TRUE(Layout().IgnoreNextResize);
    EXPECT_EQ(State().WizardPreference, "No");
  }
  EXPECT_EQ(modals.opened, 0);

  // The File menu still pops up over the empty list.
  const QPoint at(20, 20);
  // A press without a release is enough: the menu pops up on the press.
  QTest::mousePress(Control<ReferenceList>(*window, "ExistingABList")->viewport(), Qt::RightButton,
                    {}, at);
  EXPECT_TRUE(Control<QMenu>(*window, "mFile")->isVisible());
  Control<QMenu>(*window, "mFile")->hide();
}

TEST_F(CommandTest, NewReferenceOpensTheWizardOnlyForAStoredYesInThatCase) {
  struct Case {
    const char* stored;  // nullptr: no preference stored
    std::string read;
    bool wizard;
  };
  // The comparison is exact: "yes", "YES" and "Yes " with a trailing space are read back unchanged
  // and do not open the wizard. A missing preference reads as "Yes", but a stored empty one stays
  // empty and counts as no.
  const Case cases[] = {{nullptr, "Yes", true}, {"Yes", "Yes", true},  {"No", "No", false},
                        {"yes", "yes", false},  {"YES", "YES", false}, {"", "", false},
                        {"Yes ", "Yes ", false}};
  Store({"Clients"});
  Start();
  // 99 stands for "no wizard seen"; the handler replaces it with the page shown when the wizard
  // opens.
  int pageAtOpen = 99;
  // The handler runs while the wizard is open and closes it through Command3, which lets the click
  // that opened it return. It writes to a local by reference, so it must not be called after this
  // test has ended.
  modals.OnModal([&](QWidget& modal) {
    if (auto* wizard = qobject_cast<AddWizard*>(&modal)) {
      pageAtOpen = ShownPage(*wizard);
      Control<QPushButton>(*wizard, "Command3")->click();
    }
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored ? c.stored : "(none)");
    if (c.stored) {
      services.store.Put("Main", "Corvane Wizard", c.stored);
    } else {
      // Removes the whole section, so no preference is left for the read to find and the default
      // is what gets tested.
      services.store.DeleteSection("NIMBRA", "Main");
    }
    modals.opened = 0;
    pageAtOpen = 99;
    State().WizardPage = 0;
    // Requests pile up over the cases, so the inline path is checked by the difference: exactly
    // one more than before the click.
    const std::size_t dialogsBefore = services.fileDialogs.requests.size();
    Button(9)->click();
    EXPECT_EQ(State().WizardPreference, c.read);
    EXPECT_EQ(modals.opened, c.wizard ? 1 : 0);
    if (c.wizard) {
      // New opens the wizard at page 5, whereas Help opens the same wizard at page 0.
      EXPECT_EQ(pageAtOpen, 5);
      EXPECT_EQ(modals.names.back(), QStringLiteral("AddWizard"));
    } else {
      // The inline path asks for the phonebook file first.
      EXPECT_EQ(State().WizardPage, 0);
      EXPECT_EQ(services.fileDialogs.requests.size(), dialogsBefore + 1);
    }
  }
}

TEST_F(CommandTest, HelpOpensTheWizardAtItsFirstPageAndLeavesTheFlagPending) {
  Store({"Clients"});
  Start();
  int pageAtOpen = 99;
  modals.OnModal([&](QWidget& modal) {
    if (auto* wizard = qobject_cast<AddWizard*>(&modal)) {
      pageAtOpen = ShownPage(*wizard);
      Control<QPushButton>(*wizard, "Command3")->click();
    }
  });
  Button(10)->click();
  EXPECT_EQ(modals.opened, 1);
  EXPECT_EQ(pageAtOpen, 0);
  // The command sets the flag, and opening and closing the wizard does not use it up, so it still
  // waits for the next resize of the main window.
  EXPECT_TRUE(Layout().IgnoreNextResize);
  EXPECT_EQ(services.endProgramCalls, 0);
}

TEST_F(CommandTest, CloseAndExitCloseTheWindow) {
  Store({"Clients"});
  // The triggers are made while no window from this test exists yet. Each round starts its own
  // window, because the first trigger closes the one it is given.
  for (const Trigger& trigger :
       {ButtonTrigger("Close", 2), MenuTrigger("menu Exit", "mFileExit")}) {
    SCOPED_TRACE(trigger.name);
    Start();
    // Cleared after Start, so the check below covers only what closing does to the store.
    services.store.log.clear();
    trigger.fire(*window);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(services.store.log.empty());
    window.reset();
  }
}

class RemoveTest : public MainWindowTest {
 public:
  // The order matters: the display name is altered after the references are stored and before the
  // window starts, row 1 is then Beta, and the logs are emptied last so the tests see only their
  // own messages and store accesses.
  void SetUp() override {
    Store({"Alpha", "Beta", "Gamma"});
    // Changed from outside: the question shows the stored name, not the entry.
    services.store.Put(ReferenceStore::SectionFor("Beta"), "DisplayName", "Beta (renamed)");
    Start();
    Control<ReferenceList>(*window, "ExistingABList")->setCurrentRow(1);
    services.messages.shown.clear();
    services.store.log.clear();
  }
  // Looks in the store itself, independently of the list, so a test can tell an entry gone from
  // the window from a section really deleted.
  bool Stored(const char* name) const {
    return services.store.HasSection(ReferenceStore::SectionFor(name));
  }
};

TEST_F(RemoveTest, YesRemovesTheEntryAndTheSectionThenSelectsTheFirst) {
  services.messages.answers.push_back(MessageAnswer::Yes);
  Button(1)->click();

  ASSERT_EQ(services.messages.shown.size(), 1u);
  const auto& asked = services.messages.shown.front();
  EXPECT_EQ(asked.title, QStringLiteral("Corvane v1.1"));
  EXPECT_EQ(asked.text,
            QStringLiteral("Remove the reference ... 'Beta (renamed)' ... Are you Sure?"));
  EXPECT_EQ(asked.icon, MessageIcon::Question);
  EXPECT_EQ(asked.buttons, MessageButtons::YesNo);

  // Removing row 1 of three leaves Alpha at row 0, and the selection goes there rather than to
  // Gamma, which has moved up into the freed row.
  EXPECT_EQ(ListEntries(), (std::vector<QString>{"Alpha", "Gamma"}));
  EXPECT_FALSE(Stored("Beta"));
  EXPECT_TRUE(Stored("Alpha"));
  EXPECT_EQ(SelectedRow(), 0);
  EXPECT_EQ(window->References().SelectedKey(), "Alpha");
}

TEST_F(RemoveTest, NoChangesNothing) {
  services.messages.answers.push_back(MessageAnswer::No);
  // Goes through the menu item where the test above uses the button, so both ways into the removal
  // are covered.
  Control<QAction>(*window, "mFileDelete")->trigger();
  EXPECT_EQ(services.messages.shown.size(), 1u);
  EXPECT_EQ(ListEntries(), (std::vector<QString>{"Alpha", "Beta", "Gamma"}));
  EXPECT_EQ(SelectedRow(), 1);
  EXPECT_TRUE(Stored("Beta"));
  EXPECT_TRUE(services.store.log.empty());
}

TEST_F(RemoveTest, ARefusedDeleteIsReportedAndTheEntryStaysWhereItWas) {
  services.store.refuseWrites = true;
  services.messages.answers.push_back(MessageAnswer::Yes);
  Button(1)->click();

  // Two messages in order: the question, answered Yes, then the report of the failure. The entry
  // has to outlast the attempt, since the list must still match what the store holds.
  ASSERT_EQ(services.messages.shown.size(), 2u);
  const auto& report = services.messages.shown.back();
  EXPECT_EQ(report.icon, MessageIcon::Critical);
  EXPECT_EQ(report.buttons, MessageButtons::Ok);
  EXPECT_EQ(report.title, QStringLiteral("Corvane v1.1"));
  EXPECT_TRUE(report.text.contains(QStringLiteral("read-only"))) << report.text.toStdString();
  EXPECT_EQ(ListEntries(), (std::vector<QString>{"Alpha", "Beta", "Gamma"}));
  EXPECT_EQ(SelectedRow(), 1);
  EXPECT_TRUE(Stored("Beta"));
}

TEST_F(RemoveTest, WithoutASelectionNothingIsAsked) {
  Control<ReferenceList>(*window, "ExistingABList")->clearSelection();
  Button(1)->click();
  EXPECT_TRUE(services.messages.shown.empty());
  EXPECT_EQ(Control<ReferenceList>(*window, "ExistingABList")->count(), 3);
}

TEST_F(CommandTest, RemovingTheLastReferenceKeepsTheLayoutAndTheEditor) {
  Store({"Only"});
  Start();
  Button(0)->click();
  ASSERT_TRUE(Layout().EditExpanded);
  const QString shown = Control<QLineEdit>(*window, "DisplayName")->text();
  // Taken with the editor open, so the check further down shows that emptying the list does not
  // fold the window back.
  const int height = WindowHeight();
  services.messages.answers.push_back(MessageAnswer::Yes);
  Button(1)->click();
  EXPECT_EQ(Control<ReferenceList>(*window, "ExistingABList")->count(), 0);
  EXPECT_EQ(SelectedRow(), -1);
  EXPECT_FALSE(services.store.HasSection(ReferenceStore::SectionFor("Only")));
  EXPECT_EQ(WindowHeight(), height);
  EXPECT_TRUE(Layout().EditExpanded);
  // The text of the removed reference stays in the editor although nothing is selected any more;
  // the row is -1 at this point.
  EXPECT_EQ(Control<QLineEdit>(*window, "DisplayName")->text(), shown);
}

TEST_F(CommandTest, DoubleClickOnAnEntryOpensTheEditor) {
  Store({"Alpha", "Beta"});
  Start();
  QWidget* list = Control<ReferenceList>(*window, "ExistingABList")->viewport();
  const QPoint entry = Control<ReferenceList>(*window, "ExistingABList")->rowRect(1).center();
  // A plain click comes first, as in a real double-click, and selects Beta before the double-click
  // opens the editor on it.
  QTest::mouseClick(list, Qt::LeftButton, {}, entry);
  QTest::mouseDClick(list, Qt::LeftButton, {}, entry);
  EXPECT_TRUE(Layout().EditExpanded);
  // The starting height was already rounded to whole pixels when it was scaled, so the expected
  // value makes the same round trip. Scaling 2700 directly to 5265 twips could land on a different
  // pixel.
  EXPECT_EQ(WindowHeight(), TwipsToPixels(PixelsToTwips(TwipsToPixels(2700)) * 1.95));
  EXPECT_EQ(SelectedRow(), 1);
}

// The list keeps its one selected entry, the one the editor shows: no click takes it away,
// so that Delete and the editor still act on the reference the window shows.
TEST_F(CommandTest, NoClickTakesTheSelectionAway) {
  Store({"Alpha", "Beta"});
  Start();
  auto* list = Control<ReferenceList>(*window, "ExistingABList");
  const QPoint beta = list->rowRect(1).center();
  // Twenty pixels under the last entry, on empty list area; the check that follows makes sure the
  // point is still inside the viewport.
  const QPoint below(beta.x(), list->rowRect(1).bottom() + 20);
  ASSERT_LT(below.y(), list->viewport()->height());
  const struct {
    const char* what;
    std::function<void(QWidget*)> click;
  } cases[] = {
      {"a click below the last entry",
       [&](QWidget* at) { QTest::mouseClick(at, Qt::LeftButton, {}, below); }},
      {"a double-click below the last entry",
       [&](QWidget* at) { QTest::mouseDClick(at, Qt::LeftButton, {}, below); }},
      {"a Ctrl+click below the last entry",
       [&](QWidget* at) { QTest::mouseClick(at, Qt::LeftButton, Qt::ControlModifier, below); }},
      {"a Ctrl+click on the selected entry",
       [&](QWidget* at) { QTest::mouseClick(at, Qt::LeftButton, Qt::ControlModifier, beta); }},
      {"a middle click below the last entry",
       [&](QWidget* at) { QTest::mouseClick(at, Qt::MiddleButton, {}, below); }},
  };
  for (const auto& c : cases) {
    // Selects Beta afresh in each round, so a case that lost the selection does not affect the
    // ones after it.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, beta);
    ASSERT_EQ(SelectedRow(), 1) << c.what;
    c.click(list->viewport());
    EXPECT_EQ(SelectedRow(), 1) << c.what;
    // Qt item views keep the current row apart from the selection, and a Ctrl+click can change one
    // without the other, so both are checked.
    EXPECT_EQ(list->currentRow(), 1) << c.what;
    EXPECT_EQ(window->References().SelectedKey(), "Beta") << c.what;
    // Matters most for the double-click: on an entry it opens the editor, on the empty area it
    // must not.
    EXPECT_FALSE(Layout().EditExpanded) << c.what;
  }
  // Ends by asking Delete which reference it would act on; the answer No leaves the list as it
  // was.
  services.messages.answers.push_back(MessageAnswer::No);
  Button(1)->click();
  ASSERT_EQ(services.messages.shown.size(), 1u);
  EXPECT_TRUE(services.messages.shown.front().text.contains(QStringLiteral("'Beta'")));
}

TEST_F(CommandTest, RightButtonPopsUpTheMenuAtThePointerWhoseItemsTakeTheLeftButtonOnly) {
  Store({"Alpha", "Beta"});
  Start();
  Control<ReferenceList>(*window, "ExistingABList")->setCurrentRow(0);
  QWidget* list = Control<ReferenceList>(*window, "ExistingABList")->viewport();
  const QPoint over = Control<ReferenceList>(*window, "ExistingABList")->rowRect(1).center();
  // Pressed over row 1 while row 0 is selected: the menu opens at the pointer, but the selection
  // does not follow it, so the menu's commands still apply to row 0.
  QTest::mousePress(list, Qt::RightButton, {}, over);
  QTest::mouseRelease(list, Qt::RightButton, {}, over);
  ASSERT_TRUE(Control<QMenu>(*window, "mFile")->isVisible());
  EXPECT_EQ(Control<QMenu>(*window, "mFile")->pos(), list->mapToGlobal(over));
  EXPECT_EQ(SelectedRow(), 0);

  // actionGeometry is in the menu's own coordinates, which is what the clicks sent to the menu
  // below expect.
  const QPoint modify = Control<QMenu>(*window, "mFile")
                            ->actionGeometry(Control<QAction>(*window, "mFileModify"))
                            .center();
  // The right click must neither run the item nor close the menu, because the left click after it
  // needs the menu still open at the same spot.
  QTest::mouseClick(Control<QMenu>(*window, "mFile"), Qt::RightButton, {}, modify);
  EXPECT_FALSE(Layout().EditExpanded);
  QTest::mouseClick(Control<QMenu>(*window, "mFile"), Qt::LeftButton, {}, modify);
  EXPECT_TRUE(Layout().EditExpanded);
  EXPECT_FALSE(Control<QMenu>(*window, "mFile")->isVisible());
}

}  // namespace
}  // namespace corvane::testing
