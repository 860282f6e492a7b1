// The windows over a store that cannot be written, because of its file or of its folder:
// the tests run as root, whom file modes do not stop, so the file or the folder gets the
// immutable attribute (chattr +i), which stops root as well. Every save and every removal
// tells the user that it failed and why, naming the file; nothing is listed or shown as
// saved that the store does not hold; the file keeps every byte.

#include "reliability_fixture.h"

namespace corvane::testing {
namespace {

enum class ReadOnly { File, Folder };

void PrintTo(ReadOnly place, std::ostream* out) {
  *out << (place == ReadOnly::File ? "File" : "Folder");
}

class ReadOnlyStoreWindows : public StoreWindowTest,
                             public ::testing::WithParamInterface<ReadOnly> {
 protected:
  void SetUp() override {
    SaveReference("Clients");
    SaveReference("Suppliers", "/data/other/~phone.isd");
    OpenSqliteSettingsStore(StorePath())
        ->WriteValue(kApplication, kMainSection, kWizardPreferenceKey, "Yes");
    before_ = ReadBytes(StorePath());
    const std::string& file = StorePath();
    guard_ =
        Unwritable::Make(GetParam() == ReadOnly::File ? file : file.substr(0, file.rfind('/')));
    if (!guard_) GTEST_SKIP() << Unwritable::kUnavailable;
    Start();
    ASSERT_EQ(ListEntries(), (std::vector<std::string>{"Clients", "Suppliers"}));
  }
  void TearDown() override {
    StoreWindowTest::TearDown();
    if (guard_) EXPECT_TRUE(ReadBytes(StorePath()) == before_) << "the store file changed";
    guard_.reset();
  }

  // The one message of the failed action: critical, saying it failed and naming the file.
  void ExpectOneFailureMessage(const char* failed) {
    ASSERT_EQ(messages.shown.size(), 1u);
    const auto& shown = messages.shown.front();
    const std::string text = FromQt(shown.text);
    EXPECT_EQ(shown.icon, MessageIcon::Critical);
    EXPECT_EQ(shown.title, kAppTitle);
    EXPECT_NE(text.find(failed), std::string::npos) << text;
    EXPECT_NE(text.find(StorePath()), std::string::npos) << text;
    EXPECT_NE(text.find("read-only"), std::string::npos) << text;
  }
  // Only the question; the rest of the script comes after it.
  void AnswerYes() { messages.answers.push_back(MessageAnswer::Yes); }
  void DropQuestions() {
    std::erase_if(messages.shown,
                  [](const auto& shown) { return shown.icon == MessageIcon::Question; });
  }

 private:
  std::string before_;
  std::unique_ptr<Unwritable> guard_;
};

TEST_P(ReadOnlyStoreWindows, ApplyOfAChangedReferenceKeepsWhatTheFileHolds) {
  main->RunCommand(kModifyCommand);
  Type(Control<QLineEdit>(*main, "TBPath"), QStringLiteral("/data/moved/~phone.isd"));
  AnswerYes();  // update the existing reference
  Click(Control<QPushButton>(*main, "ApplyNewData"));
  DropQuestions();
  ExpectOneFailureMessage("could not be saved");
  EXPECT_EQ(ReferenceStore(*Reopened()).ReadKey("Clients", "Path"), "/data/phone/~phone.isd");
  EXPECT_EQ(ListEntries(), (std::vector<std::string>{"Clients", "Suppliers"}));
  // The typed values stay, for the user to apply again once the file can be written.
  EXPECT_TRUE(Control<QPushButton>(*main, "ApplyNewData")->isVisible());
  EXPECT_EQ(Control<QLineEdit>(*main, "TBPath")->text(), QStringLiteral("/data/moved/~phone.isd"));
}

TEST_P(ReadOnlyStoreWindows, ApplyOfANewNameListsNothing) {
  main->RunCommand(kModifyCommand);
  Type(Control<QLineEdit>(*main, "DisplayName"), QStringLiteral("Partners"));
  Click(Control<QPushButton>(*main, "ApplyNewData"));
  ExpectOneFailureMessage("could not be saved");
  EXPECT_EQ(ListEntries(), (std::vector<std::string>{"Clients", "Suppliers"}));
  EXPECT_TRUE(Reopened()->ListSubsections(kApplication, kAddressBooks) ==
              (std::vector<std::string>{"Clients", "Suppliers"}));
}

TEST_P(ReadOnlyStoreWindows, RemovalKeepsTheReferenceListedAndSelected) {
  Control<ReferenceList>(*main, "ExistingABList")->setCurrentRow(1);
  AnswerYes();  // "Are you Sure?"
  main->RunCommand(kDeleteCommand);
  DropQuestions();
  ExpectOneFailureMessage("could not be removed");
  EXPECT_EQ(ListEntries(), (std::vector<std::string>{"Clients", "Suppliers"}));
  ASSERT_EQ(Control<ReferenceList>(*main, "ExistingABList")->selectedRows().size(), 1);
  EXPECT_EQ(Control<ReferenceList>(*main, "ExistingABList")
                ->text(Control<ReferenceList>(*main, "ExistingABList")->selectedRows().first()),
            QStringLiteral("Suppliers"));
  EXPECT_EQ(ReferenceStore(*Reopened()).ReadKey("Suppliers", "DisplayName"), "Suppliers");
}

// The wizard's Finish on its last page: the wizard stays open on the page before it, with
// the typed values, and the main list gets nothing. Cancel then reports that the wizard's
// preference could not be kept, once.
TEST_P(ReadOnlyStoreWindows, WizardFinishStaysOpenAndAppendsNothing) {
  state.WizardPage = -1;
  wizard = main->CreateWizard();
  wizard->show();
  auto shownPage = [&] {
    for (int page = 0; page < 11; ++page) {
      if (Control<QGroupBox>(*wizard, "Frame", page)->isVisible()) return page;
    }
    return -1;
  };
  for (int step = 0; step < 20 && shownPage() != 5; ++step)
    Click(Control<QPushButton>(*wizard, "NextButton"));
  ASSERT_EQ(shownPage(), 5);
  fileDialogs.answers.push_back(QStringLiteral("/data/new/~phone.isd"));
  Click(Control<QPushButton>(*wizard, "BrosweTB"));
  Click(Control<QPushButton>(*wizard, "NextButton"));
  Control<QLineEdit>(*wizard, "DisplayName")->setText(QStringLiteral("Partners"));
  Click(Control<QPushButton>(*wizard, "NextButton"));
  Control<QLineEdit>(*wizard, "eMailField")->setText(QStringLiteral("2"));
  for (int step = 0; step < 4 && messages.shown.empty(); ++step)
    Click(Control<QPushButton>(*wizard, "NextButton"));

  ExpectOneFailureMessage("could not be saved");
  EXPECT_TRUE(wizard->isVisible());
  EXPECT_EQ(Control<QLineEdit>(*wizard, "DisplayName")->text(), QStringLiteral("Partners"));
  EXPECT_EQ(ListEntries(), (std::vector<std::string>{"Clients", "Suppliers"}));
  EXPECT_TRUE(Reopened()->ListSubsections(kApplication, kAddressBooks) ==
              (std::vector<std::string>{"Clients", "Suppliers"}));

  messages.shown.clear();
  Click(Control<QPushButton>(*wizard, "Command3"));
  ExpectOneFailureMessage("could not be saved");
  EXPECT_EQ(Reopened()->ReadValue(kApplication, kMainSection, kWizardPreferenceKey, ""), "Yes");
}

INSTANTIATE_TEST_SUITE_P(Unwritable, ReadOnlyStoreWindows,
                         ::testing::Values(ReadOnly::File, ReadOnly::Folder), [](const auto& info) {
                           return info.param == ReadOnly::File ? "File" : "Folder";
                         });

}  // namespace
}  // namespace corvane::testing
