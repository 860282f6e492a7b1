// The main window's three layouts (Collapsed, Editing, Advanced), made by giving Frame2 and
// the window a height, and the resize handler that snaps any other size back.
//
// The handler runs inside every height change the program makes, before the change
// returns, whatever the window system does with the request: ApplyOwnSize calls it itself.
// The resize event that the window system raises for such a change is then not a second
// run; a resize the program did not make (the user's drag, a restore from minimized) is.

#include <QComboBox>
#include <QGroupBox>
#include <QListWidget>
#include <QLoggingCategory>
#include <QMenuBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <QWindowStateChangeEvent>
#include <algorithm>

#include "platform/qt/window_system_geometry.h"
#include "ui/add_wizard.h"
#include "ui/focus_chain.h"
#include "ui/main_window.h"
#include "ui/reference_editor.h"
#include "ui/search_features.h"
#include "ui/twips.h"

namespace corvane {

namespace {

// The layouts' window heights are whole-window heights as the classic system measures
// them: the title bar (19 px), two sizable borders (4 px each) and the menu bar (19 px) at
// 96 dpi lie above the form area. The form area gets the rest, whatever Qt's menu bar and
// the window manager's decoration really take.
constexpr double kNonClientTwips = 690;

// Polls for a window manager that took no notice of a size or place the program set.
constexpr int kSettleIntervalMs = 50;
constexpr int kSettleEveryTicks = 4;
constexpr int kSettleLimitTicks = 40;
constexpr int kUnexposedLimitTicks = 10;
constexpr int kMisplacedLimitTicks = 3;
constexpr std::size_t kPendingSizesKept = 32;

// What the window asked for and what the window system answered, for a fault that only a
// busy desktop shows: QT_LOGGING_RULES="corvane.geometry.debug=true".
Q_LOGGING_CATEGORY(lcGeometry, "corvane.geometry", QtWarningMsg)

}  // namespace

int MainWindow::MenuBarHeight() const {
  // As the window's layout gives it the room, which can differ from its size hint, also
  // before the layout has first run.
  const QMenuBar* bar = menuBar();
  if (!bar || bar->isHidden()) return 0;
  int height = bar->heightForWidth(std::max(width(), bar->minimumWidth()));
  if (height < 0) height = bar->sizeHint().height();
  return std::clamp(height, bar->minimumSizeHint().height(), bar->maximumHeight());
}

int MainWindow::TallestFittingHeight() const {
  const QScreen* screen = this->screen();
  if (!screen) return QWIDGETSIZE_MAX;
  // The decoration as the window system last framed the window; before it ever did, the
  // classic title bar and borders.
  int decoration = frameGeometry().height() - height();
  if (decoration <= 0) decoration = TwipsToPixels(kNonClientTwips) - MenuBarHeight();
  return screen->availableGeometry().height() - decoration;
}

double MainWindow::WindowHeightTwips() const {
  return PixelsToTwips(height() - MenuBarHeight()) + kNonClientTwips;
}
double MainWindow::WindowWidthTwips() const { return PixelsToTwips(width()); }
void MainWindow::SetWindowHeightTwips(double twips) {
  // A layout taller than the screen is shown cut at the screen's height: asked for whole, the
  // window manager would make it fit, and its size would be taken for a user's resize.
  const int height = TwipsToPixels(twips - kNonClientTwips) + MenuBarHeight();
  ApplyOwnSize(QSize(width(), std::min(height, TallestFittingHeight())));
}
void MainWindow::SetWindowWidthTwips(double twips) {
  ApplyOwnSize(QSize(TwipsToPixels(twips), height()));
}
double MainWindow::WindowTopTwips() const { return PixelsToTwips(y()); }
void MainWindow::SetWindowTopTwips(double twips) { move(x(), TwipsToPixels(twips)); }
void MainWindow::ApplyOwnSize(const QSize& size) {
  // A size that does not change raises no resize, as with the window system's own calls;
  // this is what ends the nested runs of the snap-back.
  if (size == this->size()) return;
  qCDebug(lcGeometry) << "sets" << size << (isVisible() ? "" : "while hidden");
  applyingOwnSize_ = true;
  resize(size);
  applyingOwnSize_ = false;
  if (pendingOwnSizes_.size() >= kPendingSizesKept)
    pendingOwnSizes_.erase(pendingOwnSizes_.begin());
  pendingOwnSizes_.push_back(size);
  ownSize_ = size;
  HandleResize();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  qCDebug(lcGeometry) << "resized to" << event->size() << "from" << event->oldSize()
                      << (applyingOwnSize_ ? "by the program" : "") << "own size" << ownSize_;
  QMainWindow::resizeEvent(event);
  if (applyingOwnSize_) return;
  // The report of a size the program set, late: the handler ran for it when it was set.
  // Qt reports a hidden window's sizes itself at the next show and the window manager
  // reports them again afterwards, in its own order, so a size stays the program's until
  // the window has settled. Should a user's size be among them, the settling sets the
  // window's own size again all the same.
  if (std::find(pendingOwnSizes_.begin(), pendingOwnSizes_.end(), event->size()) !=
      pendingOwnSizes_.end()) {
    return;
  }
  if (event->size() == event->oldSize()) return;
  // A report that comes after the window settled, of the size the program set last: the
  // window manager was slow to answer, and the window already is as the program made it.
  if (event->size() == ownSize_) return;
  HandleResize();
}

void MainWindow::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() != QEvent::WindowStateChange) return;
  const auto* change = static_cast<QWindowStateChangeEvent*>(event);
  // Restoring keeps the size on most window systems, so no resize event may come; the
  // restore is a resize all the same and gets the handler once. A modal wizard the window
  // manager minimized with its owner comes back with it.
  if ((change->oldState() & Qt::WindowMinimized) && !isMinimized()) {
    for (QWidget* wizard : findChildren<AddWizard*>(Qt::FindDirectChildrenOnly)) {
      if (wizard->isMinimized()) wizard->showNormal();
    }
    HandleResize();
    return;
  }
  // There is no maximize button, but a window manager may maximize all the same: a user's
  // resize like any other. Its resize event may come before the new state or after it.
  const Qt::WindowStates large = Qt::WindowMaximized | Qt::WindowFullScreen;
  if ((windowState() & large) && !(change->oldState() & large)) {
    QTimer::singleShot(0, this, [this, large] {
      if (windowState() & large) HandleResize();
    });
  }
}

void MainWindow::SettleGeometry() {
  if (!settle_) {
    settle_ = new QTimer(this);
    settle_->setInterval(kSettleIntervalMs);
    connect(settle_, &QTimer::timeout, this, &MainWindow::SettleTick);
  }
  settleTicks_ = 0;
  unexposedTicks_ = 0;
  misplacedTicks_ = 0;
  settle_->start();
}

void MainWindow::SettleTick() {
  QWindow* platform = windowHandle();
  if (!platform || !isVisible() || isMinimized()) {
    settle_->stop();
    return;
  }
  if (++settleTicks_ > kSettleLimitTicks) {
    qCDebug(lcGeometry) << "settled at" << geometry() << "exposed" << platform->isExposed();
    // Every size set has been reported back by now; one that never was is not waited for.
    pendingOwnSizes_.clear();
    settle_->stop();
    return;
  }
  // Shown by the program but never mapped: a window manager still withdrawing the window
  // from the hide just before may drop the map that follows, and then nothing at all is on
  // the screen. Such a window is shown once more (a few times at most: a manager may also
  // keep it unmapped on another desktop).
  if (!platform->isExposed()) {
    if (++unexposedTicks_ % kUnexposedLimitTicks == 0) {
      qCDebug(lcGeometry) << "never mapped: shown again";
      hide();
      show();
      TakeKeyboardBack(*this);
    }
    return;
  }
  unexposedTicks_ = 0;
  // Qt takes a size or place it asked for as done at once and would not ask again, while a
  // window manager ending an interactive resize or a maximize may have dropped the request.
  // So where the window system has the window is watched for a while after the last change,
  // and the window's geometry is asked for again only when it stays elsewhere; a window
  // that is where it was put is left alone. Qt's idea of the decoration may be out of date
  // as well as its idea of the place, so the frame's place is compared with the centred one.
  // Qt may also take a size the window manager reported for the native window without
  // telling the widget, which then keeps the size the program set.
  const std::optional<WindowPlace> real = WindowSystemGeometry(*platform);
  if (platform->geometry() != geometry() ||
      (real && (real->client != geometry() || real->frame.topLeft() != CentredPlace(*this)))) {
    ++misplacedTicks_;
  } else {
    misplacedTicks_ = 0;
  }
  if (settleTicks_ % kSettleEveryTicks == 0) {
    AskAgainForKnownGeometry();
    return;
  }
  // The widget is where the program wants it, the native window or the window system has it
  // elsewhere, and has for a while (not only until the answer to the last request arrives): the
  // request was dropped. A place one pixel off first makes asking again a new request for Qt.
  if (misplacedTicks_ < kMisplacedLimitTicks) return;
  misplacedTicks_ = 0;
  const QRect wanted(platform->geometry().topLeft(), ownSize_);
  qCDebug(lcGeometry) << "dropped: asks again for" << wanted << "at" << platform->geometry()
                      << "on the screen" << (real ? real->client : QRect()) << "framed"
                      << (real ? real->frame : QRect());
  platform->setPosition(wanted.topLeft() + QPoint(1, 0));
  platform->setGeometry(wanted);
}

void MainWindow::AskAgainForKnownGeometry() {
  QWindow* platform = windowHandle();
  if (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) {
    setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
  }
  // A size or place the window manager reported that is not the program's (Qt then knows
  // the window is elsewhere) is set again: Qt asks for it itself. Qt takes the size of a
  // move's report as the window's without a resize event, so the size the program set is
  // set again; and every change that settles ends centred.
  const QRect asked = platform->geometry();
  if (size() != ownSize_) {
    applyingOwnSize_ = true;
    resize(ownSize_);
    applyingOwnSize_ = false;
    pendingOwnSizes_.push_back(ownSize_);
  }
  // Centred by where the window manager's frame really is around the window: Qt's idea of
  // the decoration may be out of date for a while after a map.
  if (const std::optional<WindowPlace> real = WindowSystemGeometry(*platform)) {
    const QPoint client = CentredPlace(*this) + (real->client.topLeft() - real->frame.topLeft());
    if (platform->geometry().topLeft() != client) platform->setPosition(client);
  } else {
    CenterForm(*this);
  }
  if (platform->geometry() != asked) {
    qCDebug(lcGeometry) << "asks again for" << platform->geometry() << "at" << asked;
    misplacedTicks_ = 0;
  }
}

void MainWindow::HandleResize() {
  if (State().Loading) return;
  LayoutState& state = layout_;
  if (isMinimized()) return;
  if (state.IgnoreNextResize) {
    state.IgnoreNextResize = false;
    qCDebug(lcGeometry) << "resize swallowed at" << size();
    // The user's size stands: nothing may settle the window back to an older one.
    ownSize_ = size();
    if (settle_) settle_->stop();
    return;
  }
  qCDebug(lcGeometry) << "snap-back from" << size();
  // The snap-back. Each size change below runs this handler again at once; such a run finds
  // the flag clear and sets the same base values, so it changes nothing that is already at
  // its base and the nesting stops there. A maximized window is first made normal again,
  // or the window manager would keep it at the screen's size.
  const Qt::WindowStates large = Qt::WindowMaximized | Qt::WindowFullScreen;
  if (windowState() & large) setWindowState(windowState() & ~large);
  SetWindowWidthTwips(state.BaseWindowWidth);
  SetWindowHeightTwips(state.BaseWindowHeight);
  state.IgnoreNextResize = false;
  SetHeightTwips(Frame2, state.BaseFrameHeight);
  SetWindowHeightTwips(state.BaseWindowHeight);
  state.EditExpanded = false;
  state.AdvancedExpanded = false;
  editor_->PlaceButtons(state.BaseCancelTop, state.BaseApplyTop);
  CenterForm(*this);
  SettleGeometry();
}

void MainWindow::RecordBaseGeometry() {
  LayoutState& state = layout_;
  SetHeightTwips(Frame2, 1500);
  SetWindowHeightTwips(2700);
  state.BaseFrameHeight = HeightTwips(Frame2);
  state.BaseWindowHeight = WindowHeightTwips();
  state.BaseWindowWidth = WindowWidthTwips();
  state.BaseCancelTop = editor_->CancelTopTwips();
  state.BaseApplyTop = static_cast<int32_t>(std::lround(editor_->ApplyTopTwips()));
}

bool MainWindow::EditExpanded() const { return layout_.EditExpanded; }

void MainWindow::ExpandForEdit() {
  LayoutState& state = layout_;
  if (state.EditExpanded) return;
  hide();
  SetHeightTwips(Frame2, HeightTwips(Frame2) * 2.7);
  SetWindowHeightTwips(WindowHeightTwips() * 1.95);
  CenterForm(*this);
  state.EditExpanded = true;
  show();
  TakeKeyboardBack(*this);
  SettleGeometry();
}

void MainWindow::ExpandForAdvanced() {
  LayoutState& state = layout_;
  if (state.AdvancedExpanded) return;
  if (WindowHeightTwips() < 2 * state.BaseFrameHeight) {
    hide();
    SetHeightTwips(Frame2, HeightTwips(Frame2) * 2.76);
    SetWindowHeightTwips(WindowHeightTwips() * 1.97);
    state.EditExpanded = true;
  }
  state.IgnoreNextResize = true;
  hide();
  SetHeightTwips(Frame2, HeightTwips(Frame2) * 1.455);
  SetWindowHeightTwips(WindowHeightTwips() * 1.36);
  CenterForm(*this);
  show();
  TakeKeyboardBack(*this);
  SettleGeometry();
  state.AdvancedExpanded = true;
  editor_->PlaceButtons(search_->LogicTopTwips() + 900, search_->LogicTopTwips() + 900);
}

void MainWindow::CollapseLayout() {
  ExistingABList->setEnabled(true);
  if (ExistingABList->count() > 0) ExistingABList->SelectListEntry(0);
  CollapseGeometry();
}

void MainWindow::CollapseGeometry() {
  LayoutState& state = layout_;
  SetHeightTwips(Frame2, state.BaseFrameHeight);
  SetWindowHeightTwips(state.BaseWindowHeight);
  CenterForm(*this);
  SettleGeometry();
  state.EditExpanded = false;
  state.AdvancedExpanded = false;
  editor_->PlaceButtons(state.BaseCancelTop, state.BaseApplyTop);
}

void MainWindow::ToggleTallLayout() {
  LayoutState& state = layout_;
  // Announced like the layout operations' own height changes, so the taller height stands.
  // Unannounced, the handler would snap the window straight back to Collapsed, off-centre
  // and with AdvancedExpanded set, so the gesture could only ever undo a layout.
  state.IgnoreNextResize = true;
  if (!state.AdvancedExpanded) {
    SetHeightTwips(Frame2, HeightTwips(Frame2) * 1.39);
    SetWindowHeightTwips(WindowHeightTwips() * 1.335);
    SetWindowTopTwips(WindowTopTwips() / 1.7);
    state.AdvancedExpanded = true;
  } else {
    SetHeightTwips(Frame2, HeightTwips(Frame2) / 1.39);
    SetWindowHeightTwips(WindowHeightTwips() / 1.335);
    SetWindowTopTwips(WindowTopTwips() * 1.7);
    state.AdvancedExpanded = false;
  }
}

}  // namespace corvane
