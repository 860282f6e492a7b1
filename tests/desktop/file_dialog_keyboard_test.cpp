// The keyboard after the file dialog, with and without a window manager: a closed dialog
// leaves no window of its own on the screen (its file name box's list of matches included),
// and the keyboard is where the window that asked puts it, every key typed then arriving
// there. The pointer is moved off every window before typing, so that no key reaches a
// window only because the pointer is over it.

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "desktop/desktop_fixture.h"

namespace corvane::desktop {
namespace {

struct DesktopCase {
  const char* name;
  bool managed;
};
void PrintTo(const DesktopCase& c, std::ostream* out) { *out << c.name; }

class FileDialogKeyboardTest : public DesktopTest,
                               public ::testing::WithParamInterface<DesktopCase> {
 protected:
  FileDialogKeyboardTest()
      : DesktopTest(GetParam().managed ? XDesktop::Shared() : XDesktop::Bare()) {}

  // Answers the open file dialog with Return, after typing text into its file name box
  // (which holds the offered name, selected) when text is not empty.
  void AnswerFileDialog(const std::string& text) {
    const Window dialog = program->WaitForWindow(kFileDialogTitle);
    ASSERT_NE(dialog, None) << "the file dialog did not open";
    WaitSettled(dialog);
    if (!text.empty()) ASSERT_TRUE(ActAndSettle(dialog, [&] { desktop.Type(text); }));
    desktop.Key("Return");
    ASSERT_TRUE(WaitUntil([&] { return program->FindWindow(kFileDialogTitle) == None; }))
        << "the file dialog did not take the file";
  }

  // Nothing of the program on the screen but window.
  ::testing::AssertionResult OnlyOnTheScreen(Window window) {
    const std::vector<Window> shown = program->ShownWindows();
    if (shown == std::vector<Window>{window}) return ::testing::AssertionSuccess();
    std::ostringstream seen;
    for (Window other : shown) {
      seen << " \"" << desktop.Title(other) << "\" " << desktop.ClientRect(other) << ";";
    }
    return ::testing::AssertionFailure() << "on the screen:" << seen.str();
  }

  // The program's focus widget is control in window, and window has the keyboard, for the
  // program and for the X server.
  ::testing::AssertionResult KeyboardIn(const std::string& control, Window window) {
    const std::string title = desktop.Title(window);
    const std::string wanted = control + " in \"" + title + "\"";
    if (WaitUntil([&] {
          return program->FocusWidget() == wanted && program->ActiveWindowTitle() == title &&
                 desktop.ActiveWindow() == window;
        })) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "focus " << program->FocusWidget() << ", active window \""
           << program->ActiveWindowTitle() << "\", X active "
           << (desktop.ActiveWindow() == window ? "the window" : "another window") << "; wanted "
           << wanted;
  }

  void PointerAway() { desktop.MoveMouse(1020, 760); }
};

TEST_P(FileDialogKeyboardTest, TheNewReferenceInTheEditorTakesTheDescriptionTypedAfterBrowse) {
  program->AddReference("Alpha", program->PhonebookPath());
  program->WriteSetting("Main", "Corvane Wizard", "No");
  const Window main = StartAndWaitFor(kMainTitle);
  ASSERT_NE(main, None);
  ClickToolButton(main, 9);  // "Define A New Reference": the file dialog first
  AnswerFileDialog("");
  if (HasFatalFailure()) return;
  WaitSettled(main);
  Shot("after-dialog");
  EXPECT_TRUE(OnlyOnTheScreen(main));
  // The prompt is selected in DisplayName: the first key typed replaces it.
  ASSERT_TRUE(KeyboardIn("DisplayName", main));
  PointerAway();
  ASSERT_TRUE(ActAndSettle(main, [&] { desktop.Type("Office"); }));

  // eMailField (4770, 3510) and Apply (6240, 3555) in the Editing layout.
  const MainMeasure editing = MeasureMain(main);
  ClickAt(Frame2Point(editing, 4770 + 217, 3510 + 157));
  ASSERT_TRUE(ActAndSettle(main, [&] { desktop.Type("3"); }));
  ClickAt(Frame2Point(editing, 6240 + 410, 3555 + 142));
  EXPECT_TRUE(SettingBecomes("Address Books\\Office", "Path", program->PhonebookPath()));
  EXPECT_TRUE(SettingBecomes("Address Books\\Office", "EmailField", "2"));
}

TEST_P(FileDialogKeyboardTest, TheWizardTakesEveryKeyAfterAPathTypedIntoTheDialog) {
  const Window wizard = StartAndWaitFor(kWizardWelcomeTitle);
  ASSERT_NE(wizard, None);
  WizardToPage5(wizard);
  // Browse on page 5; the full path typed opens the name box's list of matches.
  ClickAt(WizardPagePoint(wizard, 3840 + 382, 2580 + 142));
  AnswerFileDialog(program->PhonebookPath());
  if (HasFatalFailure()) return;
  WaitSettled(wizard);
  Shot("after-dialog");
  EXPECT_TRUE(OnlyOnTheScreen(wizard));
  ASSERT_TRUE(KeyboardIn("BrosweTB", wizard));

  // From here on keys alone: Tab past TBPath to Next, the description, the field number,
  // and Next on to Finish, each step shown before the next key.
  PointerAway();
  desktop.Key("Tab");
  desktop.Key("Tab");
  ASSERT_TRUE(ActAndSettle(wizard, [&] { desktop.Key("Return"); })) << "page 6 did not show";
  ASSERT_TRUE(KeyboardIn("DisplayName", wizard));
  ASSERT_TRUE(ActAndSettle(wizard, [&] { desktop.Type("Office Fax"); }));
  ASSERT_TRUE(ActAndSettle(wizard, [&] { desktop.Key("Return"); })) << "page 7 did not show";
  ASSERT_TRUE(ActAndSettle(wizard, [&] { desktop.Type("5"); }));
  for (int page : {8, 9, 10}) {
    ASSERT_TRUE(ActAndSettle(wizard, [&] { desktop.Key("Return"); }))
        << "page " << page << " did not show";
  }
  desktop.Key("Return");  // Finish
  ASSERT_NE(program->WaitForWindow(kMainTitle), None) << "no main window after Finish";
  EXPECT_TRUE(SettingBecomes("Address Books\\Office Fax", "Path", program->PhonebookPath()));
  EXPECT_TRUE(SettingBecomes("Address Books\\Office Fax", "EmailField", "4"));
}

INSTANTIATE_TEST_SUITE_P(Desktops, FileDialogKeyboardTest,
                         ::testing::Values(DesktopCase{"WithWindowManager", true},
                                           DesktopCase{"WithoutWindowManager", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace corvane::desktop
