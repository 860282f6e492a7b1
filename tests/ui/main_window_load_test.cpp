// The main window's start-up on an empty and a filled store, its activation and closing.

#include <QDialog>
#include <QScreen>

#include "main_window_fixture.h"

namespace corvane::testing {
namespace {

using LoadTest = MainWindowTest;

// Stops after Load() and never calls show(), so everything checked here is the work of the load
// itself. The store has references, so no wizard opens on the way.
TEST_F(LoadTest, FilledStoreIsListedAndItsFirstEntrySelectedBeforeTheWindowShows) {
  Store({"Clients", "Family", "Suppliers"});
  Create().Load();

  EXPECT_EQ(modals.opened, 0);
  EXPECT_FALSE(window->isVisible());
  EXPECT_FALSE(State().Loading);
  EXPECT_EQ(State().AppTitle, "Corvane v1.1");
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Corvane v1.1"));
  EXPECT_EQ(ListEntries(), (std::vector<QString>{"Clients", "Family", "Suppliers"}));
  EXPECT_EQ(SelectedRow(), 0);
  EXPECT_EQ(window->References().SelectedKey(), "Clients");

  EXPECT_EQ(Entries(Control<QComboBox>(*window, "EmailType")),
            (std::vector<QString>{"Compuserve", "FAX", "MSN", "SMTP"}));
  // The item data is a field's own number, not its row. The first row carries 0, but the last of
  // the 72 rows, row 71, carries 82, so the numbers have gaps and a row index cannot stand in for
  // them.
  ASSERT_EQ(Control<QComboBox>(*window, "SearchField")->count(), 72);
  EXPECT_EQ(Control<QComboBox>(*window, "SearchField")->itemText(0), QStringLiteral("LastName"));
  EXPECT_EQ(Control<QComboBox>(*window, "SearchField")->itemData(0).toInt(), 0);
  EXPECT_EQ(Control<QComboBox>(*window, "SearchField")->itemData(71).toInt(), 82);
  EXPECT_EQ(Entries(Control<QComboBox>(*window, "Logic")),
            (std::vector<QString>{"Between", "Contains", "=", ">", "<", "<>"}));

  // The base geometry, read back from the window system.
  EXPECT_EQ(Layout().BaseFrameHeight, 1500);
  // These values went through whole pixels and still compare exactly, because each is a multiple
  // of the 15 twips in a pixel at 96 dpi: 2700 / 15 = 180, 7275 / 15 = 485, 3555 / 15 = 237.
  EXPECT_EQ(Layout().BaseWindowHeight, 2700);
  EXPECT_EQ(Layout().BaseWindowWidth, 7275);
  EXPECT_EQ(Layout().BaseCancelTop, 3555);
  EXPECT_EQ(Layout().BaseApplyTop, 3555);

  // Centred on the screen, as the layouts reckon the whole window's size.
  const QRect screen = window->screen()->geometry();
  EXPECT_NEAR(window->x(), (screen.width() - window->width()) / 2, 1);
  EXPECT_NEAR(window->y(), (screen.height() - TwipsToPixels(2700)) / 2, 1);
}

// The names listed ahead on another thread are the list, asked for once; without them the
// load lists the store itself.
TEST_F(LoadTest, NamesListedAheadAreTheListAndWithoutThemTheLoadListsTheStore) {
  Store({"Clients", "Family"});
  const struct {
    bool ahead;
    std::vector<QString> listed;
  } cases[] = {{true, {"Ahead", "Clients"}}, {false, {"Clients", "Family"}}};
  // "Ahead" is not in the store and "Family" is missing here, so the resulting list shows which
  // source the load used. The count goes up before the empty answer is returned, so both cases
  // prove a single request.
  struct Ahead : PreparedListing {
    explicit Ahead(bool listed) : listed(listed) {}
    std::optional<ReferenceNames::Listing> Take() override {
      ++asked;
      if (!listed) return std::nullopt;
      ReferenceNames::Listing listing;
      listing.Add("Ahead");
      listing.Add("Clients");
      return listing;
    }
    bool listed;
    int asked = 0;
  };
  for (const auto& c : cases) {
    Ahead ahead(c.ahead);
    // Create() would wire the services as they stand; the listing has to be in place before the
    // window is constructed.
    WindowServices wired = services.Services();
    wired.listedAhead = &ahead;
    window = std::make_unique<MainWindow>(wired);
    window->Load();
    EXPECT_EQ(ahead.asked, 1) << c.ahead;
    EXPECT_EQ(ListEntries(), c.listed) << c.ahead;
    EXPECT_EQ(SelectedRow(), 0) << c.ahead;
  }
}

TEST_F(LoadTest, FilterTextsStartEmptyAfterTheEditorLoadedTheFirstReference) {
  // The first reference has no filter, so what the fields show is the load's own clearing.
  Store({"Clients"});
  Create().Load();
  EXPECT_TRUE(Control<QComboBox>(*window, "SearchField")->currentText().isEmpty());
  // The text of an editable combo box can be empty while a row is still current, so the index is
  // checked as well.
  EXPECT_EQ(Control<QComboBox>(*window, "SearchField")->currentIndex(), -1);
  EXPECT_TRUE(Control<QComboBox>(*window, "Logic")->currentText().isEmpty());
  EXPECT_TRUE(Control<QLineEdit>(*window, "SearchValue")->text().isEmpty());
}

TEST_F(LoadTest, ReferencesWithoutAPhonebookPathAreNotListedButStayStored) {
  // The listing looks for ~phone anywhere in the path and in any letter case: "Second" has it in
  // capitals, "Fifth" as a folder name. "Third" has an empty path, and "Fourth" is written
  // directly to the store with a name and no path at all.
  services.AddReference("First", "/data/first.dat");
  services.AddReference("Second", "/data/Second/~PHONE.ISD");
  services.AddReference("Third", "");
  services.store.Put(ReferenceStore::SectionFor("Fourth"), "DisplayName", "Fourth");
  services.AddReference("Fifth", "/data/~phone/any.file");
  Create().Load();
  EXPECT_EQ(ListEntries(), (std::vector<QString>{"Second", "Fifth"}));  // the store's order
  EXPECT_TRUE(services.store.HasSection(ReferenceStore::SectionFor("First")));
  EXPECT_TRUE(services.store.HasSection(ReferenceStore::SectionFor("Third")));
}

// What the wizard found when it opened at start-up.
struct AtWizard {
  // Each default differs from what the tests expect, so a wizard that never opened fails the
  // checks instead of passing unnoticed.
  bool windowVisible = true;
  int page = 99;
  int listCount = -1;
  int searchFields = -1;
  double baseWindowHeight = 0;
  std::string title;
};

class FirstRunTest : public MainWindowTest {
 public:
  void WatchWizard(std::function<void(AddWizard&)> then) {
    // Load() does not return until the wizard is answered, so the window's state at that moment
    // can only be recorded from inside this callback. It must be set before Load(); by the time it
    // runs, Create() has filled the window pointer.
    modals.OnModal([this, then](QWidget& modal) {
      seen.windowVisible = window->isVisible();
      seen.listCount = Control<ReferenceList>(*window, "ExistingABList")->count();
      seen.searchFields = Control<QComboBox>(*window, "SearchField")->count();
      seen.baseWindowHeight = Layout().BaseWindowHeight;
      seen.title = State().AppTitle;
      auto* wizard = qobject_cast<AddWizard*>(&modal);
      // A failed ASSERT leaves only this callback; the page then stays 99 and the later check
      // fails too.
      ASSERT_NE(wizard, nullptr) << modal.objectName().toStdString();
      seen.page = ShownPage(*wizard);
      // Runs last, because it moves the wizard off its first page and may close it.
      then(*wizard);
    });
  }
  void ExpectOpenedAfterTheLoadsEarlierSteps() {
    EXPECT_EQ(modals.opened, 1);
    EXPECT_FALSE(seen.windowVisible);
    EXPECT_EQ(seen.page, 0);
    EXPECT_EQ(seen.listCount, 0);
    EXPECT_EQ(seen.searchFields, 72);
    EXPECT_EQ(seen.baseWindowHeight, 2700);
    EXPECT_EQ(seen.title, "Corvane v1.1");
  }
  AtWizard seen;
};

TEST_F(FirstRunTest, FinishingTheWizardListsTheNewReferenceWithNothingSelected) {
  WatchWizard([this](AddWizard& wizard) {
    for (int step = 0; step < 3; ++step) Control<QPushButton>(wizard, "NextButton")->click();
    // The answer must be queued before the click, which opens the file dialog and takes it.
    services.fileDialogs.answers.push_back(QStringLiteral("/data/phone/~phone.isd"));
    Control<QPushButton>(wizard, "BrosweTB")->click();
    Control<QPushButton>(wizard, "NextButton")->click();
    Control<QLineEdit>(wizard, "DisplayName")->setText(QStringLiteral("Clients"));
    Control<QPushButton>(wizard, "NextButton")->click();
    Control<QLineEdit>(wizard, "eMailField")->setText(QStringLiteral("2"));
    // The last click closes the wizard, and the visibility test then stops the loop. The limit of
    // four keeps a wizard that refuses to finish from hanging the test.
    for (int step = 0; step < 4 && wizard.isVisible(); ++step)
      Control<QPushButton>(wizard, "NextButton")->click();
  });
  Create().Load();

  ExpectOpenedAfterTheLoadsEarlierSteps();
  EXPECT_FALSE(window->ProgramEnded());
  EXPECT_FALSE(State().Loading);
  EXPECT_EQ(ListEntries(), std::vector<QString>{"Clients"});
  // Unlike a start on a filled store, which selects row 0.
  EXPECT_EQ(SelectedRow(), -1);
  EXPECT_EQ(services.registrations, 0);

  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  EXPECT_EQ(services.registrations, 1);
}

TEST_F(FirstRunTest, CancellingTheWizardEndsTheProgramBeforeTheWindowIsShown) {
  WatchWizard([](AddWizard& wizard) { Control<QPushButton>(wizard, "Command3")->click(); });
  Create().Load();

  ExpectOpenedAfterTheLoadsEarlierSteps();
  EXPECT_EQ(services.endProgramCalls, 1);
  // Load() returns normally after a cancel; ProgramEnded() tells the caller that the window is not
  // to be shown.
  EXPECT_TRUE(window->ProgramEnded());
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(services.registrations, 0);
}

TEST_F(LoadTest, FirstDisplayChangesNothing) {
  Store({"Clients"});
  Start();
  EXPECT_EQ(WindowHeight(), TwipsToPixels(2700));
  EXPECT_EQ(window->width(), TwipsToPixels(7275));
  EXPECT_EQ(FrameHeight(), TwipsToPixels(1500));
  // A flag left pending by the first display would let the user's next resize stand instead of
  // snapping back.
  EXPECT_FALSE(Layout().IgnoreNextResize);
  EXPECT_FALSE(Layout().EditExpanded);
}

TEST_F(LoadTest, ActivationRegistersOnlyWhenComingFromTheProgramsOwnWindows) {
  Store({"Clients"});
  Create().Load();
  EXPECT_EQ(services.registrations, 0);
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  EXPECT_EQ(services.registrations, 1);

  // Another program takes the focus and gives it back.
  QApplication::setActiveWindow(nullptr);
  QApplication::setActiveWindow(window.get());
  EXPECT_EQ(services.registrations, 1);

  // One of our own windows (a dialog, a message box) closes and the focus comes back.
  {
    // Hidden and destroyed before the main window is activated again, but it was the last active
    // window, so this return counts as coming from the program itself.
    QDialog own(window.get());
    own.show();
    QApplication::setActiveWindow(&own);
    own.hide();
  }
  QApplication::setActiveWindow(window.get());
  EXPECT_EQ(services.registrations, 2);
  EXPECT_TRUE(services.store.log.empty());
}

TEST_F(LoadTest, ClosingSavesNothingAndEndsTheProgramAlsoWithAnEmptyList) {
  Store({"Clients"});
  for (const bool empty : {false, true}) {
    SCOPED_TRACE(empty ? "empty list" : "with references");
    Start();
    // Only the list widget is emptied; the store keeps "Clients", so the second Start() opens no
    // wizard either.
    if (empty) Control<ReferenceList>(*window, "ExistingABList")->clear();
    // Cleared after the start, so that only writes made by closing would show up.
    services.store.log.clear();
    // Qt quits the application when the last visible window with this attribute closes; the test
    // checks the attribute, not the quitting.
    EXPECT_TRUE(window->testAttribute(Qt::WA_QuitOnClose));
    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(services.store.log.empty());
    window.reset();
  }
}

}  // namespace
}  // namespace corvane::testing
