// A layout change moves the main window once, to its new centred place, and draws it once:
// with or without a window manager, the window then stands still. Counted from the X
// server's own events, over longer than any settling of the window's geometry may last.

#include <chrono>
#include <string>
#include <thread>

#include "desktop/desktop_fixture.h"
#include "desktop/window_activity.h"

namespace corvane::desktop {
namespace {

struct StillnessCase {
  const char* name;
  bool managed;
  const char* key;  // with Control: "m" Modify Selected Reference, "f" Advanced Filtering
  double window;    // the layout's whole-window height, twips
};
void PrintTo(const StillnessCase& c, std::ostream* out) { *out << c.name; }

class WindowStillnessTest : public DesktopTest,
                            public ::testing::WithParamInterface<StillnessCase> {
 protected:
  WindowStillnessTest() : DesktopTest(GetParam().managed ? XDesktop::Shared() : XDesktop::Bare()) {}
};

TEST_P(WindowStillnessTest, ALayoutChangeMovesAndDrawsTheWindowOnce) {
  const StillnessCase& c = GetParam();
  program->AddReference("Alpha", program->PhonebookPath());
  program->AddReference("Beta", program->PhonebookPath());
  const Window main = StartAndWaitFor(kMainTitle);
  ASSERT_NE(main, None);
  ASSERT_TRUE(FocusMain(main));
  WaitSettled(main);

  WindowActivity activity(desktop, main);
  desktop.Chord("Control_L", c.key);
  ASSERT_TRUE(WaitUntil([&] {
    activity.Poll();
    return activity.Maps() > 0 && desktop.IsMapped(main) &&
           std::abs(MeasureMain(main).LayoutHeight() - c.window / kTwipsPerPixel) <= 1;
  })) << MeasureMain(main);
  // Longer than the window's geometry is ever watched after a change.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(4);
  while (std::chrono::steady_clock::now() < until) {
    activity.Poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  activity.Poll();
  Shot("after");
  // The map is the change; after it, at most one move (a window manager's placing of the
  // new frame) and, besides the first drawing, at most one more.
  EXPECT_LE(activity.Moves(), 1) << activity.Trace();
  EXPECT_LE(activity.Resizes(), 1) << activity.Trace();
  EXPECT_LE(activity.FullRedraws(), 2) << activity.Trace();
  const MainMeasure measure = MeasureMain(main);
  EXPECT_NEAR(measure.LayoutHeight(), c.window / kTwipsPerPixel, 1) << measure;
  // Centred as the classic window is, whose decoration a bare desktop does not draw.
  if (desktop.Managed()) EXPECT_TRUE(IsCentred(measure.frame)) << measure;
  EXPECT_TRUE(DrawnToTheBottom(main)) << measure;
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, WindowStillnessTest,
    ::testing::Values(StillnessCase{"EditingWithAWindowManager", true, "m", 5265},
                      StillnessCase{"AdvancedWithAWindowManager", true, "f", 7160.4},
                      StillnessCase{"EditingOnABareDesktop", false, "m", 5265},
                      StillnessCase{"AdvancedOnABareDesktop", false, "f", 7160.4}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace corvane::desktop
