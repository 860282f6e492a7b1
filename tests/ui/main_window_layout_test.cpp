// The three layouts, the resize handler's snap-back with its one-shot flag, and the
// taller layout of a double-click on the frame's background.

#include <QLabel>
#include <QResizeEvent>
#include <QScreen>
#include <cmath>

#include "main_window_fixture.h"

namespace corvane::testing {
namespace {

class LayoutTest : public MainWindowTest {
 public:
  void SetUp() override {
    Store({"Alpha", "Beta"});
    Start();
  }
  void ExpectCollapsed() {
    EXPECT_EQ(FrameHeight(), TwipsToPixels(1500));
    EXPECT_EQ(WindowHeight(), TwipsToPixels(2700));
    // The form area is 2700 - 690 twips high; Frame2 (480 + 1500) ends 2 px above its bottom.
    EXPECT_EQ(FormHeight(), TwipsToPixels(2010));
    EXPECT_EQ(Control<QGroupBox>(*window, "Frame2")->geometry().bottom() + 1, FormHeight() - 2);
    EXPECT_EQ(window->width(), TwipsToPixels(7275));
    EXPECT_EQ(Control<QPushButton>(*window, "CancelNew")->y(), TwipsToPixels(3555));
    EXPECT_EQ(Control<QPushButton>(*window, "ApplyNewData")->y(), TwipsToPixels(3555));
    EXPECT_FALSE(Layout().EditExpanded);
    EXPECT_FALSE(Layout().AdvancedExpanded);
    EXPECT_FALSE(Layout().IgnoreNextResize);
  }
  void ExpectCentred() {
    const QRect screen = window->screen()->geometry();
    EXPECT_NEAR(window->x(), (screen.width() - window->width()) / 2, 1);
    // The whole window, its classic non-client height included, is centred.
    EXPECT_NEAR(window->y(), (screen.height() - WindowHeight()) / 2, 1);
  }
  void MenuAdvanced() { Control<QAction>(*window, "mFileAdvanced")->trigger(); }
};

// Heights in twips as the layout table gives them; each step rounds to whole pixels, so
// the window may differ by up to a pixel.
TEST_F(LayoutTest, EachWayIntoALayoutGivesTheHeightsOfTheTable) {
  struct Case {
    const char* path;
    std::function<void(LayoutTest&)> steps;
    double frame, window, buttonsTop;
    bool advanced;
  };
  const Case cases[] = {
      {"Modify", [](LayoutTest& t) { t.Button(0)->click(); }, 4050, 5265, 3555, false},
      {"toolbar Advanced from Collapsed", [](LayoutTest& t) { t.Button(3)->click(); }, 6023.7,
       7233.84, 5565, true},
      {"menu Advanced from Collapsed", [](LayoutTest& t) { t.MenuAdvanced(); }, 5892.75, 7160.4,
       5565, true},
      {"toolbar Advanced from Editing",
       [](LayoutTest& t) {
         t.Button(0)->click();
         t.Button(3)->click();
       },
       5892.75, 7160.4, 5565, true},
      {"menu Advanced from Editing",
       [](LayoutTest& t) {
         t.Button(0)->click();
         t.MenuAdvanced();
       },
       5892.75, 7160.4, 5565, true},
      {"Advanced twice",
       [](LayoutTest& t) {
         t.Button(3)->click();
         t.Button(3)->click();
         t.Layout().IgnoreNextResize = false;
       },
       6023.7, 7233.84, 5565, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Control<QPushButton>(*window, "CancelNew")->click();
    ExpectCollapsed();
    c.steps(*this);
    EXPECT_TRUE(window->isVisible());
    EXPECT_NEAR(FrameHeight(), c.frame / kTwipsPerPixel, 1.0);
    EXPECT_NEAR(WindowHeight(), c.window / kTwipsPerPixel, 1.0);
    EXPECT_EQ(window->width(), TwipsToPixels(7275));
    EXPECT_EQ(Control<QPushButton>(*window, "CancelNew")->y(), TwipsToPixels(c.buttonsTop));
    EXPECT_EQ(Control<QPushButton>(*window, "ApplyNewData")->y(), TwipsToPixels(c.buttonsTop));
    EXPECT_TRUE(Layout().EditExpanded);
    EXPECT_EQ(Layout().AdvancedExpanded, c.advanced);
    EXPECT_FALSE(Layout().IgnoreNextResize) << "every growth consumed its flag";
    ExpectCentred();
  }
}

TEST_F(LayoutTest, CancelReturnsToCollapsedAndShowsTheFirstReference) {
  Control<ReferenceList>(*window, "ExistingABList")->setCurrentRow(1);
  Button(3)->click();
  // Disabled by hand to show that Cancel enables the list again. The snap-back after a user's
  // resize does not, as a later test checks.
  Control<ReferenceList>(*window, "ExistingABList")->setEnabled(false);
  Control<QPushButton>(*window, "CancelNew")->click();
  ExpectCollapsed();
  ExpectCentred();
  EXPECT_TRUE(Control<ReferenceList>(*window, "ExistingABList")->isEnabled());
  EXPECT_EQ(SelectedRow(), 0);
}

TEST_F(LayoutTest, APendingFlagLetsOneUserResizeStandAndTheNextSnapsBack) {
  Button(0)->click();
  Button(0)->click();  // changes nothing, leaves its flag pending
  ASSERT_TRUE(Layout().IgnoreNextResize);
  const int editing = WindowHeight();

  UserResize(window->width(), editing + 40);
  EXPECT_EQ(WindowHeight(), editing + 40);
  EXPECT_FALSE(Layout().IgnoreNextResize);
  EXPECT_TRUE(Layout().EditExpanded);

  UserResize(window->width() + 30, editing + 60);
  ExpectCollapsed();
  ExpectCentred();
}

// The resize that a pending flag lets stand comes while the layout is still settling: from
// then on the user's size is the window's own. Neither the ticks that would set the
// program's size again nor a report of the user's size arriving late (after a late one of
// the program's size) may bring back the size the layout had set, nor move the window from
// where the user left it.
TEST_F(LayoutTest, AResizeTheFlagLetsStandOutlastsTheSettlingAndLateReports) {
  Button(0)->click();
  Button(0)->click();  // leaves its flag pending
  ASSERT_TRUE(Layout().IgnoreNextResize);
  const QSize programs = window->size();

  UserResize(window->width(), WindowHeight() + 40);
  const QSize users = window->size();
  const QPoint where = window->pos();
  ASSERT_NE(users, programs);
  EXPECT_FALSE(Layout().IgnoreNextResize);

  QResizeEvent lateProgramSize(programs, users);
  QApplication::sendEvent(window.get(), &lateProgramSize);
  QResizeEvent lateUserSize(users, programs);
  QApplication::sendEvent(window.get(), &lateUserSize);
  // Past the two seconds in which the layout asks for its geometry again.
  QTest::qWait(2500);
  EXPECT_EQ(window->size(), users);
  EXPECT_EQ(window->pos(), where);
  EXPECT_TRUE(Layout().EditExpanded);
}

TEST_F(LayoutTest, AUserResizeSnapsBackFromEveryLayoutKeepingTheEditorAndTheList) {
  // The empty step stands for the collapsed layout itself, which also has to restore its size
  // after a drag.
  const std::function<void(LayoutTest&)> layouts[] = {[](LayoutTest&) {},
                                                      [](LayoutTest& t) { t.Button(0)->click(); },
                                                      [](LayoutTest& t) { t.Button(3)->click(); }};
  for (const auto& into : layouts) {
    Control<QPushButton>(*window, "CancelNew")->click();
    into(*this);
    Control<ReferenceList>(*window, "ExistingABList")->setCurrentRow(1);
    Control<QLineEdit>(*window, "DisplayName")->setText(QStringLiteral("typed, not applied"));
    // As the inline new reference leaves it.
    Control<ReferenceList>(*window, "ExistingABList")->setEnabled(false);
    // Measured from the current height, so the drag is a real change in each layout; from
    // Collapsed it goes from 180 to 160 px.
    UserResize(window->width(), WindowHeight() - 20);
    ExpectCollapsed();
    EXPECT_FALSE(Control<ReferenceList>(*window, "ExistingABList")->isEnabled())
        << "the snap-back leaves the list alone";
    // Unlike Cancel, which goes back to the first reference, the snap-back keeps the selected row
    // and the text not yet applied.
    EXPECT_EQ(SelectedRow(), 1);
    EXPECT_EQ(Control<QLineEdit>(*window, "DisplayName")->text(),
              QStringLiteral("typed, not applied"));
    Control<ReferenceList>(*window, "ExistingABList")->setEnabled(true);
  }
}

// A window manager on a busy machine may report a size long after the program set it,
// when the window has settled and nothing is pending any more. The window already has that
// size: the report is no user's resize, and no layout snaps back for it.
TEST_F(LayoutTest, ALateReportOfTheSizeTheProgramSetLeavesTheLayout) {
  const std::function<void(LayoutTest&)> layouts[] = {[](LayoutTest& t) { t.Button(0)->click(); },
                                                      [](LayoutTest& t) { t.Button(3)->click(); }};
  for (const auto& into : layouts) {
    Control<QPushButton>(*window, "CancelNew")->click();
    into(*this);
    const int height = WindowHeight();
    const bool advanced = Layout().AdvancedExpanded;
    ASSERT_TRUE(Layout().EditExpanded);
    // Settled: the program stops asking for its geometry after two seconds.
    QTest::qWait(2500);
    const QSize own = window->size();
    QResizeEvent late(own, QSize(own.width(), own.height() - 40));
    QApplication::sendEvent(window.get(), &late);
    EXPECT_EQ(WindowHeight(), height);
    EXPECT_TRUE(Layout().EditExpanded);
    EXPECT_EQ(Layout().AdvancedExpanded, advanced);
    // A size the program did not set still snaps back.
    UserResize(window->width(), height - 20);
    ExpectCollapsed();
  }
}

// A screen that cannot hold the Advanced layout (1024 x 768 at 192 dpi): the window is as
// tall as the screen's work area allows, its frame on the screen, and stays in the layout
// however the window system answers; Frame2 keeps the layout's height and is cut. A user's
// resize still snaps back.
TEST_F(LayoutTest, ALayoutTallerThanTheScreenStandsCutAtTheScreen) {
  const QRect work = window->screen()->availableGeometry();
  const int decoration = window->frameGeometry().height() - window->height();
  const int menuBar = window->height() - FormHeight();
  if (TwipsToPixels(7233.84 - 690) + menuBar + decoration <= work.height()) {
    GTEST_SKIP() << "the screen " << work.height() << " px high holds the Advanced layout";
  }
  const std::function<void(LayoutTest&)> ways[] = {[](LayoutTest& t) { t.Button(3)->click(); },
                                                   [](LayoutTest& t) { t.MenuAdvanced(); }};
  for (const auto& into : ways) {
    Control<QPushButton>(*window, "CancelNew")->click();
    ExpectCollapsed();
    into(*this);
    // The window system's answers and the settling.
    QTest::qWait(2500);
    EXPECT_TRUE(Layout().AdvancedExpanded);
    EXPECT_TRUE(Layout().EditExpanded);
    EXPECT_GT(FrameHeight(), TwipsToPixels(5800));
    EXPECT_EQ(Control<QPushButton>(*window, "CancelNew")->y(), TwipsToPixels(5565));
    const QRect frame = window->frameGeometry();
    EXPECT_GE(frame.top(), work.top()) << frame.height();
    EXPECT_LE(frame.bottom(), work.bottom()) << frame.top() << " + " << frame.height();
    EXPECT_GE(frame.height(), work.height() - 1) << "not as tall as the screen allows";
    EXPECT_EQ(window->width(), TwipsToPixels(7275));

    UserResize(window->width(), WindowHeight() - 20);
    ExpectCollapsed();
  }
}

TEST_F(LayoutTest, MinimizingChangesNothingAndRestoringSnapsBackUnlessAFlagIsPending) {
  for (const bool pending : {false, true}) {
    SCOPED_TRACE(pending ? "flag pending" : "no flag");
    Control<QPushButton>(*window, "CancelNew")->click();
    Button(0)->click();
    if (pending) Button(0)->click();
    const int editing = WindowHeight();
    const int frame = FrameHeight();

    window->showMinimized();
    QTest::qWait(1);
    EXPECT_TRUE(window->isMinimized());
    EXPECT_EQ(WindowHeight(), editing);
    EXPECT_EQ(FrameHeight(), frame);
    EXPECT_TRUE(Layout().EditExpanded);
    EXPECT_EQ(Layout().IgnoreNextResize, pending);

    window->showNormal();
    QTest::qWait(1);
    if (pending) {
      EXPECT_EQ(WindowHeight(), editing);
      EXPECT_TRUE(Layout().EditExpanded);
      EXPECT_FALSE(Layout().IgnoreNextResize);
    } else {
      ExpectCollapsed();
    }
  }
}

TEST_F(LayoutTest, DoubleClickOnTheFrameBackgroundTogglesATallerLayout) {
  const int top = window->y();
  // Left of the list, inside the frame: no control there.
  const QPoint background(4, 50);
  ASSERT_EQ(Control<QGroupBox>(*window, "Frame2")->childAt(background), nullptr);

  QTest::mouseDClick(Control<QGroupBox>(*window, "Frame2"), Qt::LeftButton, {}, background);
  EXPECT_EQ(FrameHeight(), TwipsToPixels(PixelsToTwips(TwipsToPixels(1500)) * 1.39));
  EXPECT_EQ(WindowHeight(), TwipsToPixels(PixelsToTwips(TwipsToPixels(2700)) * 1.335));
  EXPECT_EQ(window->y(), TwipsToPixels(PixelsToTwips(top) / 1.7));
  EXPECT_TRUE(Layout().AdvancedExpanded);
  EXPECT_FALSE(Layout().EditExpanded);
  EXPECT_FALSE(Layout().IgnoreNextResize);
  EXPECT_EQ(Control<QPushButton>(*window, "CancelNew")->y(), TwipsToPixels(3555));

  QTest::mouseDClick(Control<QGroupBox>(*window, "Frame2"), Qt::LeftButton, {}, background);
  EXPECT_EQ(FrameHeight(), TwipsToPixels(1500));
  EXPECT_EQ(WindowHeight(), TwipsToPixels(2700));
  EXPECT_NEAR(window->y(), top, 1);
  EXPECT_FALSE(Layout().AdvancedExpanded);
}

TEST_F(LayoutTest, DoubleClickOnAControlInsideTheFrameIsNoBackgroundGesture) {
  Button(0)->click();
  const int height = WindowHeight();
  QLabel* label = Control<QLabel>(*window, "Label6");
  QTest::mouseDClick(label, Qt::LeftButton, {}, label->rect().center());
  EXPECT_EQ(WindowHeight(), height);
  EXPECT_FALSE(Layout().AdvancedExpanded);
}

}  // namespace
}  // namespace corvane::testing
