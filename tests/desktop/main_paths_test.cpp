// The main paths of the three windows on a real desktop with a window manager: a first run
// through the wizard with real clicks and keys, and the layouts measured from X.

#include <string>

#include "desktop/desktop_fixture.h"

namespace corvane::desktop {
namespace {

class MainPathsTest : public DesktopTest {};

TEST_F(MainPathsTest, FirstRunWalksTheWizardWithRealInputAndSavesTheReference) {
  const Window wizard = StartAndWaitFor(kWizardWelcomeTitle);
  ASSERT_NE(wizard, None) << "no wizard at the first start";
  EXPECT_EQ(program->FindWindow(kMainTitle), None) << "the main window shows only after it";
  // Placed at 1170, 2070 twips from the screen's top left, inner area 6945 x 4095.
  const Rect client = desktop.ClientRect(wizard);
  EXPECT_EQ(client.width, Px(6945));
  EXPECT_EQ(client.height, Px(4095));
  const Rect frame = desktop.FrameRect(wizard);
  EXPECT_EQ(frame.x, Px(1170));
  EXPECT_EQ(frame.y, Px(2070));
  Shot("page0");

  WizardToPage5(wizard);
  ASSERT_EQ(desktop.Title(wizard), kWizardNewTitle);
  BrowseInWizard(wizard);
  WizardFromPage6ToPage10(wizard, "Office Fax");
  Shot("page10");
  const Window main = FinishWizard(wizard);
  ASSERT_NE(main, None) << "no main window after Finish";
  EXPECT_TRUE(WaitUntil([&] { return program->FindWindow(kWizardNewTitle) == None; }));
  Shot("main");

  const std::string section = "Address Books\\Office Fax";
  EXPECT_EQ(program->ListSections("Address Books"), std::vector<std::string>{"Office Fax"});
  EXPECT_EQ(program->ReadSetting(section, "Path"), program->PhonebookPath());
  EXPECT_EQ(program->ReadSetting(section, "EmailField"), "4");
  EXPECT_EQ(program->ReadSetting(section, "DisplayNameFormat"), "F L");
  EXPECT_EQ(program->ReadSetting("Main", "Corvane Wizard"), "Yes");
  // The main window's first activation lists the provider in the service file.
  EXPECT_TRUE(WaitUntil([&] {
    return program->ServiceFile().find("DOVRENIXAB=Address Book(s) By Dovrenix") !=
           std::string::npos;
  })) << program->ServiceFile();
}

struct LayoutCase {
  const char* name;
  std::vector<int> commands;  // toolbar buttons; -1: "&Advanced Filtering" (Ctrl+F)
  double window, frame2;      // twips, as the layout table gives them
  double cancelTop;           // CancelNew inside Frame2
};

// The heights of the whole window (title bar, borders and menu bar at their classic size
// included) and of Frame2, measured from the window's pixels; each step rounds to whole
// pixels, so up to one pixel off the table.
TEST_F(MainPathsTest, TheThreeLayoutsHaveTheirHeightsOnTheScreen) {
  program->AddReference("Alpha", program->PhonebookPath());
  const Window main = StartAndWaitFor(kMainTitle);
  ASSERT_NE(main, None);
  const LayoutCase cases[] = {
      {"Collapsed", {}, 2700, 1500, 3555},
      {"Editing", {0}, 5265, 4050, 3555},
      {"AdvancedFromCollapsed", {3}, 7233.84, 6023.7, 5565},
      {"AdvancedFromEditing", {0, 3}, 7160.4, 5892.75, 5565},
      {"AdvancedByTheMenu", {-1}, 7160.4, 5892.75, 5565},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (int command : c.commands) {
      ActAndSettle(main, [&] {
        if (command >= 0) {
          ClickToolButton(main, command);
        } else {
          ASSERT_TRUE(FocusMain(main));
          desktop.Chord("Control_L", "f");
        }
      });
    }
    WaitSettled(main);
    Shot(c.name);
    const MainMeasure measure = MeasureMain(main);
    EXPECT_NEAR(measure.LayoutHeight(), c.window / kTwipsPerPixel, 1) << measure;
    EXPECT_NEAR(measure.frame2Height, c.frame2 / kTwipsPerPixel, 1) << measure;
    EXPECT_EQ(measure.client.width, Px(7275)) << measure;
    EXPECT_TRUE(IsCentred(measure.frame)) << measure;
    EXPECT_TRUE(DrawnToTheBottom(main));
    if (c.commands.empty()) {
      // The form area is 2700 - 690 twips high, and Frame2 ends 2 px above its bottom.
      EXPECT_EQ(measure.formHeight, Px(2010)) << measure;
      EXPECT_EQ(measure.frame2Top + measure.frame2Height, measure.formTop + measure.formHeight - 2)
          << measure;
    } else {
      // Cancel: 5340, 820 x 285 inside Frame2, back to Collapsed.
      ActAndSettle(main, [&] { ClickAt(Frame2Point(measure, 5340 + 410, c.cancelTop + 142)); });
      EXPECT_EQ(MeasureMain(main).LayoutHeight(), Px(2700));
    }
  }
}

TEST_F(MainPathsTest, EditingAndApplyingAReferenceStoresItAndCollapses) {
  program->AddReference("Alpha", program->PhonebookPath());
  const Window main = StartAndWaitFor(kMainTitle);
  ASSERT_NE(main, None);
  ActAndSettle(main, [&] { ClickToolButton(main, 0); });
  const MainMeasure editing = MeasureMain(main);
  // eMailField: 4770, 3510, 435 x 315; "First, Last": 1170, 3660 (its indicator at the left).
  ClickAt(Frame2Point(editing, 4770 + 217, 3510 + 157));
  desktop.Chord("Control_L", "a");
  ASSERT_TRUE(ActAndSettle(main, [&] { desktop.Type("7"); }));
  ASSERT_TRUE(ActAndSettle(main, [&] { ClickAt(Frame2Point(editing, 1170 + 90, 3660 + 112)); }));
  Shot("edited");
  // Apply: 6240, 3555, 820 x 285; Yes to updating the reference of that name.
  ClickAt(Frame2Point(editing, 6240 + 410, 3555 + 142));
  ASSERT_TRUE(AnswerMessageBox(main));
  WaitSettled(main);

  EXPECT_TRUE(SettingBecomes("Address Books\\Alpha", "EmailField", "6"));
  EXPECT_TRUE(SettingBecomes("Address Books\\Alpha", "DisplayNameFormat", "F L"));
  EXPECT_TRUE(SettingBecomes("Address Books\\Alpha", "EmailType", "SMTP"));
  // Back in the Collapsed layout, centred, once the window is drawn again.
  MainMeasure collapsed;
  EXPECT_TRUE(WaitUntil([&] {
    collapsed = MeasureMain(main);
    return collapsed.LayoutHeight() == Px(2700) && IsCentred(collapsed.frame);
  })) << collapsed;
}

// A real click in the list below its entries leaves the selection on the reference the editor
// shows, so that Delete asks about that reference and removes it.
TEST_F(MainPathsTest, AClickBelowTheEntriesKeepsTheSelectionForDelete) {
  program->AddReference("Alpha", program->PhonebookPath());
  const Window main = StartAndWaitFor(kMainTitle);
  ASSERT_NE(main, None);
  ASSERT_TRUE(FocusMain(main));
  WaitSettled(main);
  // ExistingABList: 150, 180, 6900 x 1230 inside Frame2; one entry at its top.
  ClickAt(Frame2Point(MeasureMain(main), 150 + 3450, 180 + 1000));
  WaitSettled(main);
  Shot("clicked-below");
  ClickToolButton(main, 1);
  ASSERT_TRUE(AnswerMessageBox(main)) << "Delete asked nothing: the list lost its selection";
  EXPECT_TRUE(WaitUntil([&] {
    return !program->ReadSetting("Address Books\\Alpha", "DisplayName").has_value();
  })) << "Yes to the question did not remove Alpha";
}

}  // namespace
}  // namespace corvane::desktop
