// The wizard run modally the way the main window opens it: at start-up on an empty store,
// and through ShowWizard as Help and "Define A New Reference" do.

#include <functional>

#include "wizard_fixture.h"

namespace corvane::testing {
namespace {

class WizardModalTest : public WizardTest {
 protected:
  // The script that answers the modal wizard once it is up, through the modal seam, nested
  // in the call that opened it as the wizard's own event loop would be.
  void WhenWizardOpens(std::function<void(AddWizard&)> script) {
    services.modals.OnModal([this, script](QDialog& modal) {
      auto* open = qobject_cast<AddWizard*>(&modal);
      if (!open) {
        ADD_FAILURE() << "no modal wizard";
        return;
      }
      ++opened;
      script(*open);
      if (open->isVisible()) ADD_FAILURE() << "the script left the wizard open";
    });
  }

  // Walks an open wizard from page 0 to its end: Browse, a description, field 2 and, on an
  // empty list, the last page's Finish.
  static void WalkToFinish(AddWizard& open, ScriptedFileDialogs& dialogs, const QString& name) {
    for (int step = 0; step < 3; ++step) Control<QPushButton>(open, "NextButton")->click();
    dialogs.answers.push_back(QStringLiteral("/data/phone/~phone.isd"));
    Control<QPushButton>(open, "BrosweTB")->click();
    Control<QPushButton>(open, "NextButton")->click();
    Control<QLineEdit>(open, "DisplayName")->setText(name);
    Control<QPushButton>(open, "NextButton")->click();
    Control<QLineEdit>(open, "eMailField")->setText(QStringLiteral("2"));
    for (int step = 0; step < 4 && open.isVisible(); ++step)
      Control<QPushButton>(open, "NextButton")->click();
  }

  int opened = 0;
};

TEST_F(WizardModalTest, HelpOpensAFreshWizardAtPageZeroThatSavesLikeAnyOther) {
  ListReference("Office");
  WhenWizardOpens([this](AddWizard& open) {
    EXPECT_EQ(services.state.WizardPage, 0);
    EXPECT_FALSE(Control<QPushButton>(open, "BackButton")->isEnabled());
    EXPECT_TRUE(open.isModal());
    EXPECT_EQ(open.parentWidget(), main.get());
    WalkToFinish(open, services.fileDialogs, QStringLiteral("Help made"));
  });
  main->ShowWizard(-1);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(main->findChildren<AddWizard*>().size(), 0) << "destroyed when closed";
  ASSERT_EQ(Control<ReferenceList>(*main, "ExistingABList")->count(), 2);
  EXPECT_EQ(Control<ReferenceList>(*main, "ExistingABList")->text(1), "Help made");
  EXPECT_EQ(Stored("Help made", "EmailField"), "1");
}

TEST_F(WizardModalTest, NewReferenceOpensAtTheFilePageEveryTimeAfresh) {
  ListReference("Office");
  for (const char* name : {"First", "Second"}) {
    WhenWizardOpens([this, name](AddWizard& open) {
      EXPECT_EQ(services.state.WizardPage, 5);
      EXPECT_TRUE(Control<QLineEdit>(open, "TBPath")->text().isEmpty());
      EXPECT_TRUE(Control<QLineEdit>(open, "DisplayName")->text().isEmpty());
      EXPECT_EQ(Control<QPushButton>(open, "NextButton")->text(), "Next ->");
      services.fileDialogs.answers.push_back(QStringLiteral("/data/~phone.isd"));
      Control<QPushButton>(open, "BrosweTB")->click();
      Control<QPushButton>(open, "NextButton")->click();
      Control<QLineEdit>(open, "DisplayName")->setText(QString::fromLatin1(name));
      Control<QPushButton>(open, "NextButton")->click();
      Control<QLineEdit>(open, "eMailField")->setText(QStringLiteral("5"));
      Control<QPushButton>(open, "NextButton")->click();
      Control<QPushButton>(open, "NextButton")->click();
      Control<QPushButton>(open, "NextButton")->click();
    });
    main->ShowWizard(5);
  }
  EXPECT_EQ(opened, 2);
  EXPECT_EQ(Control<ReferenceList>(*main, "ExistingABList")->count(), 3);
}

TEST_F(WizardModalTest, ShowWizardOnAnEmptyListEndsWithTheNewNameUnselected) {
  WhenWizardOpens([this](AddWizard& open) {
    WalkToFinish(open, services.fileDialogs, QStringLiteral("Clients"));
  });
  main->ShowWizard(-1);
  ASSERT_EQ(Control<ReferenceList>(*main, "ExistingABList")->count(), 1);
  EXPECT_EQ(Control<ReferenceList>(*main, "ExistingABList")->text(0), "Clients");
  EXPECT_TRUE(Control<ReferenceList>(*main, "ExistingABList")->selectedRows().isEmpty());
  EXPECT_EQ(Control<ReferenceList>(*main, "ExistingABList")->currentRow(), -1);
}

// The real end of the program does not return; a recorded one must still hand control
// back to the opener, without the close's second write.
TEST_F(WizardModalTest, CancelOnAnEmptyListEndsTheProgramAndReturnsToTheOpener) {
  WhenWizardOpens([](AddWizard& open) { Control<QPushButton>(open, "Command3")->click(); });
  main->ShowWizard(-1);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(services.endProgramCalls, 1);
  EXPECT_EQ(PreferenceWrites(), (std::vector<std::string>{"Yes"}));
  EXPECT_EQ(Control<ReferenceList>(*main, "ExistingABList")->count(), 0);
}

TEST_F(WizardModalTest, FirstRunShowsTheWizardFromTheLoadBeforeTheWindowIsShown) {
  int registrationsDuringWizard = -1;
  bool mainShownDuringWizard = true;
  WhenWizardOpens([&](AddWizard& open) {
    registrationsDuringWizard = services.registrations;
    mainShownDuringWizard = main->isVisible();
    EXPECT_FALSE(Control<QCheckBox>(open, "NormalFeatures")->isVisible());
    WalkToFinish(open, services.fileDialogs, QStringLiteral("Clients"));
  });
  main->Load();
  ASSERT_EQ(opened, 1);
  EXPECT_EQ(registrationsDuringWizard, 0);
  EXPECT_FALSE(mainShownDuringWizard);
  EXPECT_FALSE(services.state.Loading);
  ASSERT_EQ(Control<ReferenceList>(*main, "ExistingABList")->count(), 1);
  EXPECT_EQ(Control<ReferenceList>(*main, "ExistingABList")->text(0), "Clients");
  EXPECT_TRUE(Control<ReferenceList>(*main, "ExistingABList")->selectedRows().isEmpty());
  EXPECT_EQ(Stored("Clients", "Path"), "/data/phone/~phone.isd");
  EXPECT_EQ(services.references.ListReferences(), (std::vector<std::string>{"Clients"}));
  EXPECT_EQ(PreferenceWrites(), (std::vector<std::string>{"Yes"}));
}

}  // namespace
}  // namespace corvane::testing
