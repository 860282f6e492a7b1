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
#include <QMenuBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QWindowStateChangeEvent>
#include <algorithm>

#include "ui/focus_chain.h"
#include "ui/main_window.h"
#include "ui/twips.h"

namespace corvane {

namespace {

// The layouts' window heights are whole-window heights as the classic system measures
// them: the title bar (19 px), two sizable borders (4 px each) and the menu bar (19 px) at
// 96 dpi lie above the form area. The form area gets the rest, whatever Qt's menu bar and
// the window manager's decoration really take.
constexpr double kNonClientTwips = 690;

}  // namespace

void CenterForm(QWidget& window) {
  const QScreen* screen = window.screen();
  if (!screen) return;
  const QRect area = screen->geometry();
  double width = PixelsToTwips(window.width());
  double height = PixelsToTwips(window.height());
  // The main window's size is the whole window's, as its layouts reckon it.
  if (const auto* main = qobject_cast<const MainWindow*>(&window)) {
    width = main->WindowWidthTwips();
    height = main->WindowHeightTwips();
  }
  const double left = (PixelsToTwips(area.width()) - width) / 2;
  const double top = (PixelsToTwips(area.height()) - height) / 2;
  // A window's position is that of its frame's top left.
  window.move(area.x() + TwipsToPixels(left), area.y() + TwipsToPixels(top));
}

int MainWindow::MenuBarHeight() const {
  // As the window's layout gives it the room, which can differ from its size hint, also
  // before the layout has first run.
  const QMenuBar* bar = menuBar();
  if (!bar || bar->isHidden()) return 0;
  int height = bar->heightForWidth(std::max(width(), bar->minimumWidth()));
  if (height < 0) height = bar->sizeHint().height();
  return std::clamp(height, bar->minimumSizeHint().height(), bar->maximumHeight());
}

double MainWindow::WindowHeightTwips() const {
  return PixelsToTwips(height() - MenuBarHeight()) + kNonClientTwips;
}
double MainWindow::WindowWidthTwips() const { return PixelsToTwips(width()); }
void MainWindow::SetWindowHeightTwips(double twips) {
  ApplyOwnSize(QSize(width(), TwipsToPixels(twips - kNonClientTwips) + MenuBarHeight()));
}
void MainWindow::SetWindowWidthTwips(double twips) {
  ApplyOwnSize(QSize(TwipsToPixels(twips), height()));
}
double MainWindow::WindowTopTwips() const { return PixelsToTwips(y()); }
void MainWindow::SetWindowTopTwips(double twips) { move(x(), TwipsToPixels(twips)); }
double MainWindow::HeightTwips(const QWidget* widget) { return PixelsToTwips(widget->height()); }
void MainWindow::SetHeightTwips(QWidget* widget, double twips) {
  widget->resize(widget->width(), TwipsToPixels(twips));
}
double MainWindow::TopTwips(const QWidget* widget) { return PixelsToTwips(widget->y()); }
void MainWindow::SetTopTwips(QWidget* widget, double twips) {
  widget->move(widget->x(), TwipsToPixels(twips));
}

void MainWindow::ApplyOwnSize(const QSize& size) {
  // A size that does not change raises no resize, as with the window system's own calls;
  // this is what ends the nested runs of the snap-back.
  if (size == this->size()) return;
  applyingOwnSize_ = true;
  resize(size);
  applyingOwnSize_ = false;
  if (!isVisible()) heldOwnSizes_.push_back(size);
  HandleResize();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  if (applyingOwnSize_) return;
  const auto own = std::find(heldOwnSizes_.begin(), heldOwnSizes_.end(), event->size());
  if (own != heldOwnSizes_.end()) {
    heldOwnSizes_.erase(heldOwnSizes_.begin(), own + 1);
    return;
  }
  if (event->size() == event->oldSize()) return;
  HandleResize();
}

void MainWindow::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() != QEvent::WindowStateChange) return;
  // Restoring keeps the size on most window systems, so no resize event may come; the
  // restore is a resize all the same and gets the handler once.
  const auto* change = static_cast<QWindowStateChangeEvent*>(event);
  if ((change->oldState() & Qt::WindowMinimized) && !isMinimized()) HandleResize();
}

void MainWindow::HandleResize() {
  AppState& state = State();
  if (state.Loading) return;
  if (isMinimized()) return;
  if (state.IgnoreNextResize) {
    state.IgnoreNextResize = false;
    return;
  }
  // The snap-back. Each size change below runs this handler again at once; such a run finds
  // the flag clear and sets the same base values, so it changes nothing that is already at
  // its base and the nesting stops there.
  SetWindowWidthTwips(state.BaseWindowWidth);
  SetWindowHeightTwips(state.BaseWindowHeight);
  state.IgnoreNextResize = false;
  SetHeightTwips(Frame2, state.BaseFrameHeight);
  SetWindowHeightTwips(state.BaseWindowHeight);
  state.EditExpanded = false;
  state.AdvancedExpanded = false;
  SetTopTwips(CancelNew, state.BaseCancelTop);
  SetTopTwips(ApplyNewData, state.BaseApplyTop);
  CenterForm(*this);
}

void MainWindow::RecordBaseGeometry() {
  AppState& state = State();
  SetHeightTwips(Frame2, 1500);
  SetWindowHeightTwips(2700);
  state.BaseFrameHeight = HeightTwips(Frame2);
  state.BaseWindowHeight = WindowHeightTwips();
  state.BaseWindowWidth = WindowWidthTwips();
  state.BaseCancelTop = TopTwips(CancelNew);
  state.BaseApplyTop = static_cast<int32_t>(std::lround(TopTwips(ApplyNewData)));
}

void MainWindow::ExpandForEdit() {
  AppState& state = State();
  if (state.EditExpanded) return;
  hide();
  SetHeightTwips(Frame2, HeightTwips(Frame2) * 2.7);
  SetWindowHeightTwips(WindowHeightTwips() * 1.95);
  CenterForm(*this);
  state.EditExpanded = true;
  show();
  TakeKeyboardBack(*this);
}

void MainWindow::ExpandForAdvanced() {
  AppState& state = State();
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
  state.AdvancedExpanded = true;
  SetTopTwips(CancelNew, TopTwips(Logic) + 900);
  SetTopTwips(ApplyNewData, TopTwips(Logic) + 900);
}

void MainWindow::CollapseLayout() {
  ExistingABList->setEnabled(true);
  if (ExistingABList->count() > 0) SelectListEntry(0);
  CollapseGeometry();
}

void MainWindow::CollapseGeometry() {
  AppState& state = State();
  SetHeightTwips(Frame2, state.BaseFrameHeight);
  SetWindowHeightTwips(state.BaseWindowHeight);
  CenterForm(*this);
  state.EditExpanded = false;
  state.AdvancedExpanded = false;
  SetTopTwips(CancelNew, state.BaseCancelTop);
  SetTopTwips(ApplyNewData, state.BaseApplyTop);
}

void MainWindow::ToggleTallLayout() {
  AppState& state = State();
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
