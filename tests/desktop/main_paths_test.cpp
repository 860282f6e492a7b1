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

TEST_F(MainPathsTest, TheMainWindowOpensCollapsed) {
  program->AddReference("Alpha", program->PhonebookPath());
  const Window main = StartAndWaitFor(kMainTitle);
  ASSERT_NE(main, None);
  const MainMeasure measure = MeasureMain(main);
  Shot("collapsed");
  EXPECT_EQ(measure.client.width, Px(7275)) << measure;
  EXPECT_EQ(measure.frame2Height, Px(1500)) << measure;
  EXPECT_TRUE(desktop.NetWmState(main).empty());
}

}  // namespace
}  // namespace corvane::desktop
