// What real X11 input does that the offscreen platform never sends: keys with the text an X
// server gives them, the middle button's paste of the X selection, Escape in a modal window,
// the real file dialog, and the start of the mail control panel.

#include <string>

#include "desktop/desktop_fixture.h"

namespace corvane::desktop {
namespace {

constexpr char kSection[] = "Address Books\\Clients";

class X11InputTest : public DesktopTest {
 protected:
  // A reference with a filter on pCity (field 9), shown in the Advanced layout.
  Window StartAdvanced() {
    program->AddReference("Clients", program->PhonebookPath());
    program->WriteSetting(kSection, "SearchField", "09");
    program->WriteSetting(kSection, "SearchLogic", "IN");
    program->WriteSetting(kSection, "SearchValue", "Berlin");
    const Window main = StartAndWaitFor(kMainTitle);
    if (main == None) return None;
    ActAndSettle(main, [&] { ClickToolButton(main, 3); });
    return main;
  }
  // Apply in the Advanced layout, and Yes to the question whether to update "Clients".
  void ApplyAdvanced(Window main) {
    ClickAt(Frame2Point(MeasureMain(main), 6240 + 410, 5565 + 142));
    ASSERT_TRUE(AnswerMessageBox(main)) << "no question whether to update the reference";
    WaitSettled(main);
  }
  std::optional<std::string> Stored(const std::string& key) {
    return program->ReadSetting(kSection, key);
  }
};

TEST_F(X11InputTest, ThePathBoxOfTheWizardActsOnDeleteAndHomeButTakesNoTypingOrPaste) {
  const Window wizard = StartAndWaitFor(kWizardWelcomeTitle);
  ASSERT_NE(wizard, None);
  WizardToPage5(wizard);
  BrowseInWizard(wizard);
  // TBPath: 150, 2910, 4455 x 315 on page 5.
  const auto path = WizardPagePoint(wizard, 150 + 3000, 2910 + 157);
  ClickAt(path);
  desktop.Key("Home");
  desktop.Type("x/");
  ASSERT_TRUE(ActAndSettle(wizard, [&] { desktop.Key("Delete"); })) << "Delete did nothing";

  // The X selection from the description, pasted into the path with the middle button.
  ClickWizardNext(wizard);
  ASSERT_TRUE(ActAndSettle(wizard, [&] { desktop.Type("Office"); }));
  // DisplayName: 150, 2820, 4455 x 315 on page 6; a double-click selects the word.
  ASSERT_TRUE(ActAndSettle(wizard, [&] {
    const auto word = WizardPagePoint(wizard, 150 + 200, 2820 + 157);
    desktop.DoubleClick(word.first, word.second);
  }));
  ActAndSettle(wizard, [&] { ClickWizardButton(wizard, 5250, 3690, 800, 315); });  // Back
  ClickAt(path);
  desktop.Click(path.first, path.second, 2);
  Shot("page5");

  ClickWizardNext(wizard);
  ClickWizardNext(wizard);
  ASSERT_TRUE(ActAndSettle(wizard, [&] { desktop.Type("5"); }));
  ClickWizardNext(wizard);
  ClickWizardNext(wizard);
  ClickWizardNext(wizard);
  ASSERT_NE(FinishWizard(wizard), None);
  EXPECT_EQ(program->ReadSetting("Address Books\\Office", "Path"),
            program->PhonebookPath().substr(1));
}

TEST_F(X11InputTest, MiddleButtonPasteNeverReachesSearchFieldOrLogic) {
  const Window main = StartAdvanced();
  ASSERT_NE(main, None);
  const MainMeasure measure = MeasureMain(main);
  // The reference's name in DisplayName (180, 2910) becomes the X selection.
  ASSERT_TRUE(ActAndSettle(main, [&] {
    const auto word = Frame2Point(measure, 180 + 200, 2910 + 157);
    desktop.DoubleClick(word.first, word.second);
  }));
  // The text parts of SearchField (180, 4680) and Logic (2460, 4665).
  for (const auto& at : {Frame2Point(measure, 180 + 900, 4680 + 157),
                         Frame2Point(measure, 2460 + 500, 4665 + 157)}) {
    desktop.Click(at.first, at.second, 2);
  }
  Shot("pasted");
  ApplyAdvanced(main);
  EXPECT_EQ(Stored("SearchField"), "09");
  EXPECT_EQ(Stored("SearchLogic"), "IN");
  EXPECT_EQ(Stored("SearchValue"), "Berlin");
}

TEST_F(X11InputTest, EscapeLeavesTheCategoriesWindowOpenWithItsTicks) {
  const Window main = StartAdvanced();
  ASSERT_NE(main, None);
  const MainMeasure measure = MeasureMain(main);
  // Open the list of SearchField from the keyboard and pick "Category".
  ClickAt(Frame2Point(measure, 180 + 900, 4680 + 157));
  desktop.Key("F4");
  desktop.Type("Category");
  desktop.Key("Return");
  const Window categories = WaitForOtherWindow(kMainTitle, main);
  ASSERT_NE(categories, None) << "the Categories window did not open";
  EXPECT_EQ(desktop.ClientRect(categories).width, Px(8265));
  EXPECT_EQ(desktop.ClientRect(categories).height, Px(3960));

  // Category(5): left 180, top 390 + 5 x 360 inside Frame1 (30, 30); its box at the left.
  ASSERT_TRUE(ActAndSettle(
      categories, [&] { ClickAt(DialogPoint(categories, 30 + 180 + 90, 30 + 2190 + 127)); }));
  desktop.Key("Escape");
  EXPECT_FALSE(WaitUntil([&] { return !desktop.IsMapped(categories); }, 1.5))
      << "Escape closed the window";
  Shot("after-escape");
  // ApplyButton: 6990, 3420, 1005 x 285 inside Frame1.
  ClickAt(DialogPoint(categories, 30 + 6990 + 502, 30 + 3420 + 142));
  ASSERT_TRUE(WaitUntil([&] { return !desktop.IsMapped(categories); }));
  WaitSettled(main);

  ApplyAdvanced(main);
  EXPECT_TRUE(SettingBecomes(kSection, "SearchField", "19"));
  EXPECT_TRUE(SettingBecomes(kSection, "SearchValue", "000001" + std::string(18, '0')));
  EXPECT_TRUE(SettingBecomes(kSection, "SearchLogic", "EM"));
}

TEST_F(X11InputTest, BrowseInTheEditorAsksNothingAboutReplacingThePhonebook) {
  program->AddReference("Clients", "/elsewhere/~phone.isd");
  const Window main = StartAndWaitFor(kMainTitle);
  ASSERT_NE(main, None);
  ActAndSettle(main, [&] { ClickToolButton(main, 0); });
  // BrosweTB: 6090, 1830, 975 x 285 inside Frame2.
  ClickAt(Frame2Point(MeasureMain(main), 6090 + 487, 1830 + 142));
  const Window dialog = program->WaitForWindow(kFileDialogTitle);
  ASSERT_NE(dialog, None);
  WaitSettled(dialog);
  // The stored default folder holds ~phone.isd, the very file the dialog offers.
  desktop.Key("Return");
  const bool closed = WaitUntil([&] { return program->FindWindow(kFileDialogTitle) == None; }, 10);
  if (!closed) Shot("question");
  ASSERT_TRUE(closed) << "a question about replacing the file stays open";
  WaitSettled(main);

  // Apply (6240, 3555 in the Editing layout) stores the chosen path.
  ClickAt(Frame2Point(MeasureMain(main), 6240 + 410, 3555 + 142));
  ASSERT_TRUE(AnswerMessageBox(main));
  EXPECT_TRUE(SettingBecomes(kSection, "Path", program->PhonebookPath()));
}

struct ControlPanelCase {
  const char* name;
  bool panelFileThere;
};

class AddServiceTest : public DesktopTest,
                       public ::testing::WithParamInterface<ControlPanelCase> {};

TEST_P(AddServiceTest, CountsAsStartedOnlyWhenThePrefixHasTheControlPanel) {
  if (GetParam().panelFileThere) program->InstallControlPanelFile();
  const Window wizard = StartAndWaitFor(kWizardWelcomeTitle);
  ASSERT_NE(wizard, None);
  WizardToPage5(wizard);
  BrowseInWizard(wizard);
  WizardFromPage6ToPage10(wizard, "Office");
  // AddService: 690, 3150, 3435 x 315 on page 10.
  const auto button = WizardPagePoint(wizard, 690 + 1717, 3150 + 157);
  ClickAt(button);
  if (GetParam().panelFileThere) {
    EXPECT_TRUE(WaitUntil([&] { return !program->WineStarts().empty(); }));
    EXPECT_EQ(program->WineStarts(), "control mlcfg32.cpl\n");
    EXPECT_EQ(WaitForOtherWindow(kMainTitle, None, 1.5), None) << "a message came";
  } else {
    // No main window is shown yet: the only window with the program's title is the message.
    const Window message = WaitForOtherWindow(kMainTitle, None);
    ASSERT_NE(message, None) << "no message that the messaging system could not start";
    Shot("message");
    EXPECT_TRUE(AnswerMessageBox(None));
    EXPECT_EQ(program->WineStarts(), "");
  }
  EXPECT_NE(FinishWizard(wizard), None);
}

INSTANTIATE_TEST_SUITE_P(ControlPanel, AddServiceTest,
                         ::testing::Values(ControlPanelCase{"PanelFileThere", true},
                                           ControlPanelCase{"NoPanelFile", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace corvane::desktop
