// What a window manager does to the windows that no offscreen test sees: interactive
// resizes, late and reordered reports of the program's own sizes, a maximize the main window
// does not offer, a layout taller than the screen, the title a narrow box's frame draws, and
// a minimize of the wizard that has no minimize box.

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

#include "desktop/desktop_fixture.h"

namespace corvane::desktop {
namespace {

// The collapsed layout: 2700 twips for the whole window, 1500 for Frame2.
constexpr int kCollapsedHeight = 180;
constexpr int kCollapsedFrame2 = 100;

// The title's letters as the window manager draws them in a window's title bar: the pixels
// that stand out from their row's background colour.
struct TitleInk {
  int width = 0, height = 0;
  std::vector<bool> ink;
  bool At(int x, int y) const { return ink[static_cast<std::size_t>(y) * width + x]; }
};

int Gray(uint32_t pixel) {
  return (((pixel >> 16) & 0xff) * 30 + ((pixel >> 8) & 0xff) * 59 + (pixel & 0xff) * 11) / 100;
}

TitleInk InkOf(const Image& bar) {
  TitleInk title{bar.width, bar.height, std::vector<bool>(bar.pixels.size())};
  for (int y = 0; y < bar.height; ++y) {
    std::map<uint32_t, int> colours;
    for (int x = 0; x < bar.width; ++x) ++colours[bar.At(x, y)];
    const uint32_t background =
        std::max_element(colours.begin(), colours.end(), [](const auto& a, const auto& b) {
          return a.second < b.second;
        })->first;
    for (int x = 0; x < bar.width; ++x) {
      title.ink[static_cast<std::size_t>(y) * bar.width + x] =
          std::abs(Gray(bar.At(x, y)) - Gray(background)) > 60;
    }
  }
  return title;
}

// The columns of the text around the middle of a wide window's title bar, where the whole
// title stands: the run of inked columns with gaps no wider than a space.
std::pair<int, int> MiddleText(const TitleInk& bar) {
  const auto inked = [&](int x) {
    for (int y = 0; y < bar.height; ++y) {
      if (bar.At(x, y)) return true;
    }
    return false;
  };
  int middle = bar.width / 2;
  while (middle < bar.width && !inked(middle)) ++middle;
  int left = middle, right = middle;
  for (int x = middle, gap = 0; x >= 0 && gap <= 6; --x) {
    gap = inked(x) ? 0 : gap + 1;
    if (!gap) left = x;
  }
  for (int x = middle, gap = 0; x < bar.width && gap <= 6; ++x) {
    gap = inked(x) ? 0 : gap + 1;
    if (!gap) right = x;
  }
  return {left, right + 1};
}

// Whether columns [from, to) of wide appear in bar at some place, pixel for pixel but a few.
bool ShowsTheSameText(const TitleInk& wide, std::pair<int, int> text, const TitleInk& bar) {
  const int width = text.second - text.first;
  const int rows = std::min(wide.height, bar.height);
  for (int dy = -1; dy <= 1; ++dy) {
    for (int at = 0; at + width <= bar.width; ++at) {
      int differ = 0, inked = 0;
      for (int y = std::max(0, -dy); y < rows && y + dy < bar.height; ++y) {
        for (int x = 0; x < width; ++x) {
          const bool ink = wide.At(text.first + x, y);
          inked += ink;
          differ += ink != bar.At(at + x, y + dy);
        }
      }
      if (inked > 0 && differ * 20 <= inked) return true;
    }
  }
  return false;
}

class WindowManagerTest : public DesktopTest {
 protected:
  Window StartCollapsed() {
    program->AddReference("Alpha", program->PhonebookPath());
    program->AddReference("Beta", program->PhonebookPath());
    return StartAndWaitFor(kMainTitle);
  }
  void ExpectCollapsedAndCentred(Window main) {
    const MainMeasure measure = MeasureMain(main);
    EXPECT_EQ(measure.LayoutHeight(), kCollapsedHeight) << measure;
    EXPECT_EQ(measure.frame2Height, kCollapsedFrame2) << measure;
    EXPECT_EQ(measure.client.width, Px(7275)) << measure;
    EXPECT_TRUE(IsCentred(measure.frame)) << measure;
    EXPECT_TRUE(DrawnToTheBottom(main)) << measure;
    for (const std::string& state : desktop.NetWmState(main)) {
      EXPECT_EQ(state.find("MAXIMIZED"), std::string::npos) << state;
    }
  }
  // The window's title bar as the window manager draws it, while the window is active.
  TitleInk TitleBar(Window window) {
    EXPECT_TRUE(WaitUntil([&] { return desktop.ActiveWindow() == window; }));
    WaitSettled(window);
    const Rect frame = desktop.FrameRect(window);
    const Rect client = desktop.ClientRect(window);
    return InkOf(desktop.Capture(Rect{frame.x, frame.y + 2, frame.width, client.y - frame.y - 4}));
  }
  // The wizard's iconify button on openbox's title bar, from the frame's right end.
  void ClickIconify(Window window) {
    const Rect frame = desktop.FrameRect(window);
    desktop.Click(frame.Right() - 43, frame.y + 10);
  }
  // Shown and in the normal state, and still so a moment later.
  bool StaysShown(Window window) {
    const auto shown = [&] { return desktop.IsMapped(window) && desktop.WmState(window) == 1; };
    return WaitUntil(shown, 10) && !WaitUntil([&] { return !shown(); }, 1.0);
  }
};

TEST_F(WindowManagerTest, ABorderDragSnapsBackToTheCollapsedSizeCentred) {
  const Window main = StartCollapsed();
  ASSERT_NE(main, None);
  for (const int dy : {60, -40}) {
    SCOPED_TRACE(dy);
    DragBottomBorder(main, dy);
    WaitSettled(main);
    Shot("after-drag");
    ExpectCollapsedAndCentred(main);
  }
}

TEST_F(WindowManagerTest, TheMenusAdvancedFilteringAfterUserResizesGrowsThroughEditingCentred) {
  const Window main = StartCollapsed();
  ASSERT_NE(main, None);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    DragBottomBorder(main, 50);
    WaitSettled(main);
    DragBottomBorder(main, 30);
    WaitSettled(main);
    ExpectCollapsedAndCentred(main);

    // "&Advanced Filtering" of the File menu (Ctrl+F): command 0, then command 3.
    ASSERT_TRUE(FocusMain(main));
    ActAndSettle(main, [&] { desktop.Chord("Control_L", "f"); });
    WaitSettled(main);
    const MainMeasure measure = MeasureMain(main);
    EXPECT_NEAR(measure.LayoutHeight(), 7160.4 / kTwipsPerPixel, 1) << measure;
    EXPECT_NEAR(measure.frame2Height, 5892.75 / kTwipsPerPixel, 1) << measure;
    EXPECT_TRUE(IsCentred(measure.frame)) << measure;
    EXPECT_GE(measure.frame.y, 0) << "the title bar is off the screen";
    EXPECT_TRUE(DrawnToTheBottom(main));
    if (HasFailure()) return;

    // Cancel in the Advanced layout: 5340, 5565, 820 x 285 inside Frame2.
    ActAndSettle(main, [&] { ClickAt(Frame2Point(measure, 5340 + 410, 5565 + 142)); });
    ExpectCollapsedAndCentred(main);
  }
}

// At twice the pixels, a 1024 x 768 screen holds the Advanced layout's window (7160 twips
// high, 955 px) only in part: the window is as tall as the screen allows, its frame on the
// screen, and it stays so; a drag of its border is still a user's resize.
TEST_F(WindowManagerTest, ALayoutTallerThanTheScreenStandsCutAtTheScreenAndADragSnapsBack) {
  program->AddEnvironment("QT_SCALE_FACTOR=2");
  const Window main = StartCollapsed();
  ASSERT_NE(main, None);
  const Rect collapsed = desktop.ClientRect(main);
  const Rect collapsedFrame = desktop.FrameRect(main);
  const Rect screen = desktop.Screen();
  ASSERT_TRUE(WaitUntil([&] { return desktop.ActiveWindow() == main; }));

  // "&Advanced Filtering" of the File menu (Ctrl+F): through Editing, which fits, to Advanced.
  ActAndSettle(main, [&] { desktop.Chord("Control_L", "f"); });
  WaitSettled(main);
  Shot("advanced");
  const Rect frame = desktop.FrameRect(main);
  EXPECT_GE(frame.y, screen.y) << frame;
  EXPECT_LE(frame.Bottom(), screen.Bottom()) << frame;
  EXPECT_GE(frame.height, screen.height - 2) << frame << ": not as tall as the screen allows";
  EXPECT_EQ(desktop.ClientRect(main).width, collapsed.width);
  EXPECT_TRUE(DrawnToTheBottom(main));
  if (HasFailure()) return;

  DragBottomBorder(main, -80);
  WaitSettled(main);
  Shot("after-drag");
  const Rect client = desktop.ClientRect(main);
  EXPECT_EQ(client.height, collapsed.height) << client;
  EXPECT_EQ(client.width, collapsed.width) << client;
  // Back where it started, centred as the program reckons it.
  const Rect back = desktop.FrameRect(main);
  EXPECT_NEAR(back.x, collapsedFrame.x, 2) << back;
  EXPECT_NEAR(back.y, collapsedFrame.y, 2) << back;
}

// The box that tells of a short import is narrow: the window manager draws its whole title
// all the same, as in the wide main window's title bar, not cut short ("Corv... v1.1").
TEST_F(WindowManagerTest, TheShortImportMessageShowsItsWholeTitle) {
  const std::string file = program->Home() + "/two.reg";
  {
    std::ofstream out(file, std::ios::binary);
    out << "REGEDIT4\r\n\r\n";
    for (const char* name : {"Clients", "Suppliers"}) {
      out << "[HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings\\NIMBRA\\Address Books\\"
          << name << "]\r\n\"DisplayName\"=\"" << name << "\"\r\n"
          << "\"Path\"=\"" << program->PhonebookPath() << "\"\r\n"
          << "\"EmailField\"=\"0\"\r\n\"EmailType\"=\"SMTP\"\r\n"
          << "\"DisplayNameFormat\"=\"L, F\"\r\n\r\n";
    }
  }
  const Window main = StartCollapsed();
  ASSERT_NE(main, None);
  const TitleInk wide = TitleBar(main);
  const std::pair<int, int> text = MiddleText(wide);
  ASSERT_GT(text.second - text.first, 30) << "no title in the main window's title bar";

  // Tools, Import References..., the file typed into the dialog, and Yes to the question.
  desktop.Chord("Alt_L", "t");
  desktop.Key("i");
  const Window dialog = program->WaitForWindow("Import References");
  ASSERT_NE(dialog, None) << "the file dialog did not open";
  WaitSettled(dialog);
  ASSERT_TRUE(ActAndSettle(dialog, [&] { desktop.Type(file); }));
  desktop.Key("Return");
  const Window question = WaitForOtherWindow(kMainTitle, main);
  ASSERT_NE(question, None) << "no question";
  ASSERT_TRUE(WaitUntil([&] { return desktop.ActiveWindow() == question; }));
  desktop.Key("Return");
  Window box = None;
  ASSERT_TRUE(WaitUntil([&] {
    for (Window window : program->Windows()) {
      if (window != main && window != question && desktop.Title(window) == kMainTitle &&
          desktop.IsMapped(window)) {
        box = window;
      }
    }
    return box != None;
  })) << "no message after the import";
  Shot("imported");
  const TitleInk narrow = TitleBar(box);
  EXPECT_TRUE(ShowsTheSameText(wide, text, narrow))
      << "the box's title bar (" << desktop.FrameRect(box) << ") cuts the title";
  EXPECT_TRUE(AnswerMessageBox(main));
  EXPECT_TRUE(SettingBecomes("Address Books\\Suppliers", "DisplayName", "Suppliers"));
}

TEST_F(WindowManagerTest, AMaximizeEndsLikeAnyUserResize) {
  const Window main = StartCollapsed();
  ASSERT_NE(main, None);
  // openbox maximizes on a double-click on the title bar, button or not.
  const Rect frame = desktop.FrameRect(main);
  desktop.DoubleClick(frame.x + frame.width / 2, frame.y + 8);
  WaitSettled(main);
  Shot("after-maximize");
  ExpectCollapsedAndCentred(main);

  // A drag afterwards leaves nothing undrawn either.
  DragBottomBorder(main, 70);
  WaitSettled(main);
  Shot("after-drag");
  ExpectCollapsedAndCentred(main);
}

TEST_F(WindowManagerTest, TheWizardIsTheMainWindowsDialogAndComesBackFromAMinimize) {
  const Window main = StartCollapsed();
  ASSERT_NE(main, None);
  ClickToolButton(main, 10);  // Help: the wizard from its first page
  const Window wizard = program->WaitForWindow(kWizardWelcomeTitle);
  ASSERT_NE(wizard, None);
  WaitSettled(wizard);
  EXPECT_EQ(desktop.TransientFor(wizard), main);
  const std::vector<std::string> types = desktop.WindowTypes(wizard);
  ASSERT_FALSE(types.empty());
  EXPECT_EQ(types.front(), "_NET_WM_WINDOW_TYPE_DIALOG");

  ClickIconify(wizard);
  EXPECT_TRUE(StaysShown(wizard)) << "the wizard stays minimized";
  EXPECT_TRUE(StaysShown(main)) << "the main window stays minimized";
  Shot("after-minimize");

  // The wizard still answers: Cancel (90, 3660, 1005 x 315) closes it.
  ClickWizardButton(wizard, 90, 3660, 1005, 315);
  EXPECT_TRUE(WaitUntil([&] { return !desktop.IsMapped(wizard); }));
  EXPECT_TRUE(desktop.IsMapped(main));
}

TEST_F(WindowManagerTest, TheFirstRunsWizardComesBackFromAMinimize) {
  const Window wizard = StartAndWaitFor(kWizardWelcomeTitle);
  ASSERT_NE(wizard, None);
  ClickIconify(wizard);
  EXPECT_TRUE(StaysShown(wizard)) << "nothing of the program is left on the screen";
  ClickWizardNext(wizard);
  EXPECT_EQ(desktop.Title(wizard), kWizardWelcomeTitle);
}

}  // namespace
}  // namespace corvane::desktop
