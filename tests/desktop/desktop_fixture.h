#pragma once

// One Corvane per test on the shared desktop, and the ways to find its controls from outside:
// X knows only the top-level windows, so a control is found where the window lays it out, in
// twips from the window's form area, which is measured from the window's own pixels.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "desktop/corvane_program.h"
#include "desktop/x_desktop.h"

namespace corvane::desktop {

inline constexpr char kMainTitle[] = "Corvane v1.1";
inline constexpr char kWizardWelcomeTitle[] = "Learning About Address Books";
inline constexpr char kWizardNewTitle[] = "Creating A New Reference";
inline constexpr char kFileDialogTitle[] = " Selected Desired Telephone Book File.";
inline constexpr int kTwipsPerPixel = 15;
// The classic non-client height at 96 dpi (title bar, two sizable borders, menu bar) that
// the main window's heights include: 690 twips.
inline constexpr int kNonClientPixels = 46;

inline int Px(double twips) { return int(std::lround(twips / kTwipsPerPixel)); }

// The main window as measured from X: its own area and decoration, and where its form area
// (below the menu bar) and Frame2 are, found by Frame2's left edge (2 px in from the left,
// at 480 twips from the form's top).
struct MainMeasure {
  Rect client, frame;
  int formTop = -1, formHeight = 0;
  int frame2Top = -1, frame2Height = 0;
  // How the window system holds the window: viewable or not, its WM_STATE and net states.
  std::string shown;
  // The height the layouts speak of: the form area and the classic non-client height.
  int LayoutHeight() const { return formHeight + kNonClientPixels; }
  bool operator==(const MainMeasure&) const = default;
};
std::ostream& operator<<(std::ostream& out, const MainMeasure& measure);

class DesktopTest : public ::testing::Test {
 protected:
  explicit DesktopTest(XDesktop& on = XDesktop::Shared());
  ~DesktopTest() override;
  void TearDown() override;

  // Saves the screen as <shots>/<test>-<name>.png, to look at.
  void Shot(const std::string& name);

  // Starts the program and waits for a window with this title.
  Window StartAndWaitFor(const std::string& title);

  // Waits until the window's place, size and pixels have stopped changing.
  void WaitSettled(Window window);
  // Does action and waits until the window's pixels have changed and settled again. False
  // when nothing changed.
  bool ActAndSettle(Window window, const std::function<void()>& action, double seconds = 10);

  MainMeasure MeasureMain(Window main);
  // The window's state with the window system, for a failure's message.
  std::string Shown(Window window) const;
  // A point on the screen at twips inside the main window's form area (x, y) or Frame2.
  std::pair<int, int> FormPoint(const MainMeasure& measure, double x, double y) const;
  std::pair<int, int> Frame2Point(const MainMeasure& measure, double x, double y) const;
  // A point in a dialog's own area, in twips; WizardPagePoint is inside the shown page.
  std::pair<int, int> DialogPoint(Window dialog, double x, double y) const;
  std::pair<int, int> WizardPagePoint(Window wizard, double x, double y) const;

  void ClickAt(std::pair<int, int> point) { desktop.Click(point.first, point.second); }
  // Clicks the centre of a control laid out at left, top, width x height twips.
  void ClickWizardButton(Window wizard, double left, double top, double width, double height);
  void ClickWizardNext(Window wizard);
  void ClickToolButton(Window main, int index);
  // Clicks the first entry of the list and waits until the main window has the keyboard.
  bool FocusMain(Window main);

  // Walks a fresh wizard from page 0 to page 5 and picks the phonebook with Browse.
  void WizardToPage5(Window wizard);
  void BrowseInWizard(Window wizard);

  // From page 5 with the path set: the description, the field number and "First, Last",
  // on to page 10 (the list being empty).
  void WizardFromPage6ToPage10(Window wizard, const std::string& description);
  // Finish on page 10; the main window that then shows.
  Window FinishWizard(Window wizard);

  // A shown window of the program with this title other than except (a message box over a
  // window of the same title), or None after seconds.
  Window WaitForOtherWindow(const std::string& title, Window except, double seconds = 20);
  // Answers the message box over window with Return (its default button) and waits until
  // it has gone.
  bool AnswerMessageBox(Window over, const std::string& title = kMainTitle);

  // Reads the store until key of section holds value: the program writes it after the
  // answer to its question, and may first wait for a store another reader holds.
  ::testing::AssertionResult SettingBecomes(const std::string& section, const std::string& key,
                                            const std::string& value, double seconds = 10);

  bool IsCentred(const Rect& frame, int tolerance = 3) const;
  // The window's pixels reach its bottom: no band that nothing was drawn in (black).
  bool DrawnToTheBottom(Window window) const;
  // A drag of the window's bottom border by dy pixels, as a user resizes it.
  void DragBottomBorder(Window window, int dy);

  XDesktop& desktop;
  std::unique_ptr<CorvaneProgram> program;
};

}  // namespace corvane::desktop
