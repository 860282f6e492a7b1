// The ways out of the wizard: Finish with its writes, Cancel, the preference that every
// close writes, and what happens when the store refuses a write.

#include "wizard_fixture.h"

namespace corvane::testing {
namespace {

using WizardFinishTest = WizardTest;

// Follows one reference from page 0 to Finish and checks what is written, in which order, and what
// stays untouched in the store and in the current reference.
TEST_F(WizardFinishTest, WritesNineValuesInOrderAndLeavesSearchValueTwo) {
  ListReference("Office");
  // An unlisted section of the same name, left from a between filter.
  services.store.Put("Address Books\\Clients", "SearchLogic", "BT");
  // Finish overwrites SearchLogic with an empty value but has no write for SearchValueTwo, so this
  // "Z" must survive.
  services.store.Put("Address Books\\Clients", "SearchValueTwo", "Z");
  services.state.CurrentReference.Path = "/earlier/~phone.isd";
  Open(-1);
  while (ShownPage() != 5) Next();
  FillIn(QStringLiteral("/data/phone/~phone.isd"), QStringLiteral("Clients"), QStringLiteral("20"));
  // FillIn ends on page 8. Choosing button 1 here stores "F L"; button 0, checked at the start,
  // would store "L, F".
  QTest::mouseClick(Control<QRadioButton>(*wizard, "ABDisplayNameFormat", 1), Qt::LeftButton);
  Next();
  // Cleared just before the last click, so the log holds only what Finish itself does.
  services.store.log.clear();
  Next();
  ASSERT_FALSE(wizard->isVisible());

  // Vector equality checks order as well as content, so swapping two writes fails the test. The
  // typed field 20 appears as 19.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"DisplayName", "Clients"},   {"Path", "/data/phone/~phone.isd"},
      {"EmailField", "19"},         {"EmailType", "SMTP"},
      {"DisplayNameFormat", "F L"}, {"SearchField", ""},
      {"SearchValue", ""},          {"SearchLogic", ""},
      {"OmitBlankAddresses", "N"},
  };
  std::vector<std::pair<std::string, std::string>> written;
  for (const auto& call : services.store.log) {
    // Skips calls to other sections, such as the wizard preference kept under "Main".
    if (call.section != "Address Books\\Clients") continue;
    EXPECT_EQ(call.operation, "Write");
    written.emplace_back(call.key, call.value);
  }
  EXPECT_EQ(written, expected);
  EXPECT_EQ(Stored("Clients", "SearchValueTwo"), "Z");

  const ReferenceSettings& current = services.state.CurrentReference;
  EXPECT_EQ(current.DisplayName, "Clients");
  EXPECT_EQ(current.EmailField, "19");
  EXPECT_EQ(current.EmailType, "SMTP");
  EXPECT_EQ(current.DisplayNameFormat, "F L");
  // Finish updates the name, field, type and format of the current reference but leaves its Path
  // as it was, although the new path goes to the store.
  EXPECT_EQ(current.Path, "/earlier/~phone.isd");
}

// Leaves the format buttons alone, so the stored value comes from the button checked when the
// wizard opens.
TEST_F(WizardFinishTest, InitialNameFormatIsStoredAsLastFirst) {
  ListReference("Office");
  Open(5);
  FillIn(QStringLiteral("/data/~phone.isd"), QStringLiteral("Clients"), QStringLiteral("1"));
  EXPECT_TRUE(Control<QRadioButton>(*wizard, "ABDisplayNameFormat", 0)->isChecked());
  Next();
  Next();
  EXPECT_EQ(Stored("Clients", "DisplayNameFormat"), "L, F");
}

// Every close writes the preference: "No" only when the offered check box was ticked.
struct PreferenceCase {
  const char* name;
  const char* wizardPreference;  // as the command last read it
  bool offered;
  bool tick;
  const char* written;
};
void PrintTo(const PreferenceCase& c, std::ostream* os) { *os << c.name; }

// The box is offered only for exactly "Yes"; "yes" does not count. Even a preference of "No" ends
// as "Yes", because the box is then not offered and so cannot be ticked.
const PreferenceCase kPreferences[] = {
    {"NeverReadOffersNothing", "", false, false, "Yes"},
    {"YesOffersTheBox", "Yes", true, false, "Yes"},
    {"TickedWritesNo", "Yes", true, true, "No"},
    {"OtherCaseOffersNothing", "yes", false, false, "Yes"},
    {"NoOffersNothing", "No", false, false, "Yes"},
};

class WizardPreferenceTest : public WizardTest,
                             public ::testing::WithParamInterface<PreferenceCase> {};

TEST_P(WizardPreferenceTest, FinishWritesThePreference) {
  const PreferenceCase& c = GetParam();
  // The store says "No" in each case while the state holds the row's value, which shows that the
  // offer follows the state. It also means a final "Yes" must have been written by the wizard.
  services.store.Put("Main", "Corvane Wizard", "No");
  services.state.WizardPreference = c.wizardPreference;
  ListReference("Office");
  Open(5);
  EXPECT_EQ(Control<QCheckBox>(*wizard, "NormalFeatures")->isVisible(), c.offered);
  EXPECT_FALSE(Control<QCheckBox>(*wizard, "NormalFeatures")->isChecked());
  if (c.tick) QTest::mouseClick(Control<QCheckBox>(*wizard, "NormalFeatures"), Qt::LeftButton);
  FillIn(QStringLiteral("/data/~phone.isd"), QStringLiteral("Clients"), QStringLiteral("4"));
  Next();
  Next();
  ASSERT_FALSE(wizard->isVisible());
  // Finish writes the preference exactly once, whereas Cancel with a listed reference writes it
  // twice.
  EXPECT_EQ(PreferenceWrites(), (std::vector<std::string>{c.written}));
  EXPECT_EQ(services.references.ReadWizardPreference(), c.written);
}

INSTANTIATE_TEST_SUITE_P(Preferences, WizardPreferenceTest, ::testing::ValuesIn(kPreferences),
                         [](const auto& info) { return std::string(info.param.name); });

// With nothing listed, Cancel asks for the end of the program. The ticked box still counts, so
// "No" is written once, and no reference section is created.
TEST_F(WizardFinishTest, CancelWithAnEmptyListEndsTheProgramAtOnce) {
  services.state.WizardPreference = "Yes";
  Open(-1);
  QTest::mouseClick(Control<QCheckBox>(*wizard, "NormalFeatures"), Qt::LeftButton);
  Cancel();
  EXPECT_EQ(services.endProgramCalls, 1);
  EXPECT_EQ(PreferenceWrites(), (std::vector<std::string>{"No"}));
  EXPECT_FALSE(wizard->isVisible());
  EXPECT_FALSE(services.store.HasSection("Address Books"));
}

TEST_F(WizardFinishTest, CancelWithReferencesClosesAndWritesThePreferenceAgain) {
  ListReference("Office");
  Open(5);
  FillIn(QStringLiteral("/data/~phone.isd"), QStringLiteral("Clients"), QStringLiteral("4"));
  Cancel();
  EXPECT_EQ(services.endProgramCalls, 0);
  EXPECT_FALSE(wizard->isVisible());
  EXPECT_EQ(wizard->result(), QDialog::Rejected);
  // Cancel and the close it causes each write the value, hence two equal entries.
  EXPECT_EQ(PreferenceWrites(), (std::vector<std::string>{"Yes", "Yes"}));
  EXPECT_FALSE(services.store.HasSection("Address Books\\Clients"));
  EXPECT_EQ(Control<ReferenceList>(*main, "ExistingABList")->count(), 1);
}

// QDialog would normally reject on Escape and hide on close(). The wizard ignores both, and since
// it stays open no preference is written.
TEST_F(WizardFinishTest, EscapeAndTheWindowCloseDoNotLeave) {
  ListReference("Office");
  Open(-1);
  QTest::keyClick(wizard.get(), Qt::Key_Escape);
  EXPECT_TRUE(wizard->isVisible());
  wizard->close();
  EXPECT_TRUE(wizard->isVisible());
  EXPECT_TRUE(PreferenceWrites().empty());
}

// A store that refuses the reference leaves the user in the wizard, on the page where
// Finish was pressed, with nothing added to the list.
struct RefusedCase {
  const char* name;
  // Decides which page carries Finish: page 9 when a reference is already listed, page 10 when the
  // list is empty.
  bool referencesBefore;
  int pageAfter;
};
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class WizardRefusedFinishTest : public WizardTest,
                                public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(WizardRefusedFinishTest, StaysOpenAndAppendsNothing) {
  const RefusedCase& c = GetParam();
  if (c.referencesBefore) ListReference("Office");
  const int listedBefore = Control<ReferenceList>(*main, "ExistingABList")->count();
  Open(-1);
  WalkToPage9();
  // With an empty list one more click is needed to reach page 10, where the button becomes Finish.
  if (!c.referencesBefore) Next();
  // Set only after the walk, so the finishing click is the first one to meet a refusing store.
  services.store.refuseWrites = true;
  Next();
  ASSERT_TRUE(wizard->isVisible());
  EXPECT_EQ(ShownPage(), c.pageAfter);
  EXPECT_EQ(services.state.WizardPage, c.pageAfter);
  EXPECT_EQ(Control<QPushButton>(*wizard, "NextButton")->text(), "Finish");
  EXPECT_EQ(Control<ReferenceList>(*main, "ExistingABList")->count(), listedBefore);
  // The current reference is still empty, so a refused Finish has not put the new name into it.
  EXPECT_TRUE(services.state.CurrentReference.DisplayName.empty());
  ASSERT_EQ(services.messages.shown.size(), 1u);
  EXPECT_EQ(services.messages.shown[0].icon, MessageIcon::Critical);
  EXPECT_TRUE(services.messages.shown[0].text.contains("read-only"));
  // The log records refused writes as well, so an empty result means the preference was not even
  // attempted.
  EXPECT_TRUE(PreferenceWrites().empty());

  // Once the store takes writes again the same button finishes.
  services.store.refuseWrites = false;
  // The values entered earlier are still in place, and the failed attempt does not make the
  // description count as already used.
  Next();
  EXPECT_FALSE(wizard->isVisible());
  EXPECT_EQ(Control<ReferenceList>(*main, "ExistingABList")->count(), listedBefore + 1);
}

INSTANTIATE_TEST_SUITE_P(Pages, WizardRefusedFinishTest,
                         ::testing::Values(RefusedCase{"OnTheLastPage", false, 10},
                                           RefusedCase{"FromPageNine", true, 9}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WizardFinishTest, RefusedPreferenceIsReportedOnceAndTheWizardStillCloses) {
  // A listed reference makes Cancel close the wizard instead of ending the program.
  ListReference("Office");
  Open(-1);
  services.store.refuseWrites = true;
  Cancel();
  EXPECT_FALSE(wizard->isVisible());
  ASSERT_EQ(services.messages.shown.size(), 1u);
  EXPECT_EQ(services.messages.shown[0].icon, MessageIcon::Critical);
  EXPECT_TRUE(services.messages.shown[0].text.contains("read-only"));
  // Both writes were tried and refused, yet only one message was shown for the two failures.
  EXPECT_EQ(PreferenceWrites().size(), 2u);
}

}  // namespace
}  // namespace corvane::testing
