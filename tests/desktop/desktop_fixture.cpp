/*
 * Gives the desktop tests their shared steps: starting the program, finding controls by place,
 * clicking and typing, and waiting for the result to show. Control positions are written in twips,
 * and the point helpers turn them into screen pixels from a freshly read window rectangle or a
 * MainMeasure. Input steps mostly run through ActAndSettle, which compares captures from before
 * and after, then leaves it to WaitSettled to see the window come to rest. A MainMeasure holds
 * only until the window moves or changes its layout, so it has to be taken again after such a
 * step.
 */
#include "desktop/desktop_fixture.h"

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <thread>

namespace corvane::desktop {

namespace {

// The toolbar buttons' lefts inside the toolbar, by command number.
double ToolButtonLeft(int index) {
  // Any number without a case of its own gets the default place, so a new button needs its own
  // case here.
  switch (index) {
    case 9:
      return 8;
    case 0:
      return 390;
    case 1:
      return 800;
    case 3:
      return 1200;
    case 10:
      return 1620;
    default:
      return 2040;
  }
}

// CORVANE_DESKTOP_SHOTS, when set, replaces the default folder beside the build's bin folder.
std::string ShotFolder() {
  if (const char* folder = std::getenv("CORVANE_DESKTOP_SHOTS")) return folder;
  return BinaryFolder() + "/../desktop-shots";
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const MainMeasure& measure) {
  return out << "client " << measure.client << ", frame " << measure.frame << ", form at "
             << measure.formTop << " height " << measure.formHeight << ", Frame2 at "
             << measure.frame2Top << " height " << measure.frame2Height << ", " << measure.shown;
}

// The program object exists from here on but is not started, so a test can still fill the store
// before StartAndWaitFor. The desktop member is declared before program and so is already bound
// when it is passed on.
DesktopTest::DesktopTest(XDesktop& on)
    : desktop(on), program(std::make_unique<CorvaneProgram>(desktop)) {}

DesktopTest::~DesktopTest() = default;

std::string DesktopTest::Shown(Window window) const {
  std::string shown = desktop.IsMapped(window) ? "viewable" : "not viewable";
  shown += ", WM_STATE " + std::to_string(desktop.WmState(window));
  for (const std::string& state : desktop.NetWmState(window)) shown += " " + state;
  return shown;
}

void DesktopTest::TearDown() {
  // The picture, the window list and the log all have to be taken while the program object still
  // exists, so this block comes before the reset below.
  if (HasFailure()) {
    Shot("failed");
    std::cerr << "corvane's windows:\n";
    for (Window window : program->Windows()) {
      std::cerr << "  \"" << desktop.Title(window) << "\" " << desktop.ClientRect(window) << ", "
                << Shown(window) << "\n";
    }
    std::cerr << "corvane's output:\n" << program->Log() << "\n";
  }
  program.reset();
  // The next test starts on an empty desktop.
  desktop.MoveMouse(1020, 760);
}

void DesktopTest::Shot(const std::string& name) {
  std::filesystem::create_directories(ShotFolder());
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string base = test ? std::string(test->test_suite_name()) + "." + test->name() : "desktop";
  // A parameterized test has slashes in its names, which would be read as folders in the path:
  // Desktops/FileDialogKeyboardTest becomes Desktops_FileDialogKeyboardTest.
  for (char& c : base) {
    if (c == '/') c = '_';
  }
  desktop.SaveScreenshot(ShotFolder() + "/" + base + "-" + name + ".png");
}

Window DesktopTest::StartAndWaitFor(const std::string& title) {
  program->Start();
  const Window window = program->WaitForWindow(title, 60);
  if (window != None) WaitSettled(window);
  return window;
}

// Returns nothing, and also returns when the wait runs out with the window still changing, so a
// caller that depends on the end state has to check that itself.
void DesktopTest::WaitSettled(Window window) {
  Rect last;
  Image lastPixels;
  auto since = std::chrono::steady_clock::now();
  WaitUntil(
      [&] {
        const Rect now = desktop.FrameRect(window);
        const Image pixels = desktop.Capture(desktop.ClientRect(window));
        // A window the program hides and shows again for a layout is off the screen for a
        // while; its place on the screen then stays unchanged, but nothing has settled.
        if (!desktop.IsMapped(window)) {
          since = std::chrono::steady_clock::now();
          return false;
        }
        // Any change of frame or pixels restarts the clock, so the window must stay the same for
        // more than 400 ms in one stretch; quiet spells do not add up.
        if (!(now == last) || pixels.pixels != lastPixels.pixels) {
          last = now;
          lastPixels = pixels;
          since = std::chrono::steady_clock::now();
          return false;
        }
        return std::chrono::steady_clock::now() - since > std::chrono::milliseconds(400);
      },
      20);
}

bool DesktopTest::ActAndSettle(Window window, const std::function<void()>& action, double seconds) {
  const Rect area = desktop.ClientRect(window);
  // Taken before the action runs, since a quick redraw would otherwise already be in the picture
  // and no change would be seen.
  const Image before = desktop.Capture(area);
  action();
  const bool changed = WaitUntil(
      [&] {
        const Rect now = desktop.ClientRect(window);
        return !(now == area) || desktop.Capture(now).pixels != before.pixels;
      },
      seconds);
  // Runs even when nothing changed, so the window is at rest for the next step whatever the
  // result.
  WaitSettled(window);
  return changed;
}

MainMeasure DesktopTest::MeasureMain(Window main) {
  MainMeasure measure;
  measure.client = desktop.ClientRect(main);
  measure.frame = desktop.FrameRect(main);
  measure.shown = Shown(main);
  const Image image = desktop.Capture(measure.client);
  // Too small to sample: the tops stay at -1 and the heights at 0.
  if (image.width < 4 || image.height < 4) return measure;
  // The pixel at 1, 1 stands for the background, and whatever differs from it in column 2 counts
  // as drawn.
  const uint32_t background = image.At(1, 1);
  // Frame2's left edge is the first long run of drawn pixels in column 2.
  constexpr int kColumn = 2;
  for (int y = 0; y < image.height; ++y) {
    if (image.At(kColumn, y) == background) continue;
    int end = y;
    while (end < image.height && image.At(kColumn, end) != background) ++end;
    // Shorter runs are passed over, so small marks in the column are not taken for Frame2's edge.
    if (end - y >= 20) {
      measure.frame2Top = y;
      measure.frame2Height = end - y;
      break;
    }
    y = end;
  }
  if (measure.frame2Top >= 0) {
    // Px(480) is 32, so a Frame2 found at row 54 puts the form's top at row 22. In the Collapsed
    // layout the form is then 134 pixels high: 32 above Frame2, 100 of Frame2 and 2 below it.
    measure.formTop = measure.frame2Top - Px(480);
    measure.formHeight = image.height - measure.formTop;
  }
  return measure;
}

std::pair<int, int> DesktopTest::FormPoint(const MainMeasure& measure, double x, double y) const {
  return {measure.client.x + Px(x), measure.client.y + measure.formTop + Px(y)};
}

std::pair<int, int> DesktopTest::Frame2Point(const MainMeasure& measure, double x, double y) const {
  // The offsets are added in twips and rounded once in FormPoint. The point 750, 280 in Frame2 is
  // 780, 760 in the form, which gives 52, 51 pixels.
  return FormPoint(measure, 30 + x, 480 + y);
}

std::pair<int, int> DesktopTest::DialogPoint(Window dialog, double x, double y) const {
  const Rect client = desktop.ClientRect(dialog);
  return {client.x + Px(x), client.y + Px(y)};
}

std::pair<int, int> DesktopTest::WizardPagePoint(Window wizard, double x, double y) const {
  // The pages stand where FramePlace marks: 2070, -60 twips.
  return DialogPoint(wizard, 2070 + x, -60 + y);
}

void DesktopTest::ClickWizardButton(Window wizard, double left, double top, double width,
                                    double height) {
  // For Next at 6060, 3690 and 800 x 315 the centre is 6460, 3847.5 twips, or 431, 257 pixels into
  // the wizard.
  ClickAt(DialogPoint(wizard, left + width / 2, top + height / 2));
}

void DesktopTest::ClickWizardNext(Window wizard) {
  ActAndSettle(wizard, [&] { ClickWizardButton(wizard, 6060, 3690, 800, 315); });
}

void DesktopTest::ClickToolButton(Window main, int index) {
  const MainMeasure measure = MeasureMain(main);
  // ToolBar at 30,8; each button 360 x 330 at top 15 inside it.
  ClickAt(FormPoint(measure, 30 + ToolButtonLeft(index) + 180, 8 + 15 + 165));
}

bool DesktopTest::FocusMain(Window main) {
  // ExistingABList: 150, 180 inside Frame2, its first entry at the top.
  ClickAt(Frame2Point(MeasureMain(main), 150 + 600, 180 + 100));
  return WaitUntil([&] { return desktop.ActiveWindow() == main; });
}

void DesktopTest::WizardToPage5(Window wizard) {
  // The numbers are the pages being left, used only to label a failure; three clicks lead to page
  // 5.
  for (int page : {0, 1, 4}) {
    SCOPED_TRACE(page);
    ClickWizardNext(wizard);
  }
}

void DesktopTest::BrowseInWizard(Window wizard) {
  // Browse on page 5: 3840, 2580, 765 x 285 inside the page.
  const auto browse = WizardPagePoint(wizard, 3840 + 382, 2580 + 142);
  ClickAt(browse);
  const Window dialog = program->WaitForWindow(kFileDialogTitle);
  // A failed ASSERT leaves only this function, so a caller that must not go on has to check
  // HasFatalFailure.
  ASSERT_NE(dialog, None) << "the file dialog did not open";
  WaitSettled(dialog);
  // The dialog opens in the stored default folder with "~phone.isd" as the file name.
  desktop.Key("Return");
  ASSERT_TRUE(WaitUntil([&] { return program->FindWindow(kFileDialogTitle) == None; }))
      << "the file dialog did not take the file";
  WaitSettled(wizard);
}

void DesktopTest::WizardFromPage6ToPage10(Window wizard, const std::string& description) {
  ClickWizardNext(wizard);  // page 6, the focus in the description
  ASSERT_TRUE(ActAndSettle(wizard, [&] { desktop.Type(description); }));
  ClickWizardNext(wizard);  // page 7, the focus in the field number
  // The number typed counts from one while the store counts from zero: 5 here is saved as
  // EmailField 4.
  ASSERT_TRUE(ActAndSettle(wizard, [&] { desktop.Type("5"); }));
  ClickWizardNext(wizard);  // page 8
  // "First, Last": 2850, 2850, 1035 x 225 on page 8; its indicator at the left.
  ASSERT_TRUE(
      ActAndSettle(wizard, [&] { ClickAt(WizardPagePoint(wizard, 2850 + 90, 2850 + 112)); }));
  ClickWizardNext(wizard);  // page 9
  ClickWizardNext(wizard);  // page 10: the list is empty, so "Finish" and the service button
}

Window DesktopTest::FinishWizard(Window wizard) {
  // Finish stands where Next did. The click is not wrapped in ActAndSettle, because the wizard
  // goes away and could not be watched until it settles.
  ClickWizardButton(wizard, 6060, 3690, 800, 315);
  const Window main = program->WaitForWindow(kMainTitle);
  if (main != None) WaitSettled(main);
  return main;
}

Window DesktopTest::WaitForOtherWindow(const std::string& title, Window except, double seconds) {
  Window found = None;
  WaitUntil(
      [&] {
        for (Window window : program->Windows()) {
          // The title alone cannot tell a message box from the main window under it, so the handle
          // is compared too. Windows() also lists windows that are not viewable, hence the
          // IsMapped check.
          if (window != except && desktop.Title(window) == title && desktop.IsMapped(window)) {
            found = window;
            return true;
          }
        }
        return false;
      },
      seconds);
  if (found != None) WaitSettled(found);
  return found;
}

bool DesktopTest::AnswerMessageBox(Window over, const std::string& title) {
  const Window box = WaitForOtherWindow(title, over);
  if (box == None) return false;
  // A key goes to the window that has the focus: on a loaded machine the manager may not
  // have given it to the new box yet.
  if (!WaitUntil([&] { return desktop.ActiveWindow() == box && desktop.IsMapped(box); })) {
    return false;
  }
  desktop.Key("Return");
  // Waits until no other shown window has this title, not just for this box to go, so a second box
  // of the same title makes the answer false.
  return WaitUntil([&] {
    for (Window window : program->Windows()) {
      if (window != over && desktop.Title(window) == title && desktop.IsMapped(window)) {
        return false;
      }
    }
    return true;
  });
}

::testing::AssertionResult DesktopTest::SettingBecomes(const std::string& section,
                                                       const std::string& key,
                                                       const std::string& value, double seconds) {
  std::optional<std::string> stored;
  if (WaitUntil(
          [&] {
            stored = program->ReadSetting(section, key);
            // A missing key equals no value, not even an empty one. The last value read stays in
            // stored for the failure message.
            return stored == value;
          },
          seconds)) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << section << " " << key << " is " << (stored ? "\"" + *stored + "\"" : "missing")
         << ", not \"" << value << "\"";
}

bool DesktopTest::DrawnToTheBottom(Window window) const {
  const Rect client = desktop.ClientRect(window);
  const Image bottom = desktop.Capture(Rect{client.x, client.Bottom() - 1, client.width, 1});
  for (int x = 0; x < bottom.width; ++x) {
    // One pixel that is not zero anywhere in the last row is enough.
    if (bottom.At(x, 0) != 0) return true;
  }
  return false;
}

void DesktopTest::DragBottomBorder(Window window, int dy) {
  const Rect frame = desktop.FrameRect(window);
  const int x = frame.x + frame.width / 2;
  // Grabs the border 2 pixels inside the frame's lower edge, at mid-width to stay clear of the
  // corners. A positive dy makes the window taller.
  desktop.Drag(x, frame.Bottom() - 2, x, frame.Bottom() - 2 + dy);
}

bool DesktopTest::IsCentred(const Rect& frame, int tolerance) const {
  const Rect screen = desktop.Screen();
  // The frame with its decoration is what gets centred. On a screen 1000 pixels wide, a frame of
  // 485 belongs at 257, and the default tolerance accepts 254 to 260.
  return std::abs(frame.x - (screen.width - frame.width) / 2) <= tolerance &&
         std::abs(frame.y - (screen.height - frame.height) / 2) <= tolerance;
}

}  // namespace corvane::desktop
