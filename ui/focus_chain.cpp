#include "ui/focus_chain.h"

#include <QApplication>
#include <QEvent>
#include <QLoggingCategory>
#include <QTimer>
#include <QWindow>
#include <algorithm>

#include "platform/qt/dialogs.h"

namespace corvane {

VisibleFocusChain::VisibleFocusChain(QWidget& window, std::vector<QWidget*> order)
    : QObject(&window), window_(window) {
  for (QWidget* control : order) {
    if (!control) continue;
    controls_.emplace_back(control, control->focusPolicy());
    // The control and every frame between it and the window decide whether it is seen.
    for (QWidget* widget = control; widget && widget != &window; widget = widget->parentWidget())
      Watch(widget);
  }
  Watch(&window);
  Update();
}

void VisibleFocusChain::Watch(QWidget* widget) {
  if (std::find(watched_.begin(), watched_.end(), widget) != watched_.end()) return;
  watched_.push_back(widget);
  widget->installEventFilter(this);
}

bool VisibleFocusChain::CanBeSeen(const QWidget& window, const QWidget& control) {
  if (!control.isVisibleTo(&window)) return false;
  // The control's own rectangle, followed up through its frames: each of them clips it.
  QRect place = control.rect();
  const QWidget* widget = &control;
  while (widget != &window) {
    const QWidget* parent = widget->parentWidget();
    if (!parent) return false;
    place.translate(widget->pos());
    if (!parent->rect().contains(place)) return false;
    widget = parent;
  }
  return true;
}

void VisibleFocusChain::Update() {
  if (updating_) return;
  updating_ = true;
  QWidget* firstSeen = nullptr;
  bool focusOutOfSight = false;
  QWidget* focus = window_.focusWidget();
  for (const auto& [control, policy] : controls_) {
    if (!control) continue;
    const bool seen = CanBeSeen(window_, *control);
    control->setFocusPolicy(seen ? policy : Qt::NoFocus);
    if (seen && !firstSeen && control->isEnabled() && policy != Qt::NoFocus) firstSeen = control;
    if (!seen && focus && (focus == control || control->isAncestorOf(focus))) {
      focusOutOfSight = true;
    }
  }
  // Only while the window shows itself: a hidden window is between two layouts, and the
  // control it gives the focus to afterwards is the program's choice.
  if (focusOutOfSight && window_.isVisible()) {
    if (firstSeen) {
      firstSeen->setFocus(Qt::OtherFocusReason);
    } else {
      focus->clearFocus();
    }
  }
  updating_ = false;
}

bool VisibleFocusChain::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Move:
    case QEvent::Resize:
      Update();
      break;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

namespace {

// How often, and how far apart, the window asks: on a busy machine the window system can
// take a good while to map a window.
constexpr int kKeyboardTries = 30;
constexpr int kKeyboardTryMs = 100;

void AskForKeyboard(QPointer<QWidget> target, int triesLeft) {
  QTimer::singleShot(kKeyboardTryMs, target, [target, triesLeft] {
    if (!target || !target->isVisible()) return;
    if (!target->isActiveWindow()) {
      // The system's file dialog has it, a modal window Qt does not count as one.
      if (SystemFileDialogOpen()) return;
      // Another window of the program has the keyboard: the user is there.
      const QWidget* active = QApplication::activeWindow();
      if (active && active->isVisible()) return;
      const QWidget* modal = QApplication::activeModalWidget();
      if (modal && modal != target) return;
      target->activateWindow();
      QApplication::setActiveWindow(target);
    }
    // Asked again while the tries last, also once the window has the keyboard: an
    // activation asked for just before a hide and show (a layout, a closed dialog) arrives
    // first, and the window system's revert of the hidden window's focus to the root comes
    // after it and leaves no window of the program active, so that keys go nowhere.
    if (triesLeft > 1) AskForKeyboard(target, triesLeft - 1);
  });
}

}  // namespace

void TakeKeyboardBack(QWidget& window) { AskForKeyboard(&window, kKeyboardTries); }

namespace {

Q_LOGGING_CATEGORY(lcFocus, "corvane.focus", QtWarningMsg)

QString Describe(const QWidget* widget) {
  if (!widget) return QStringLiteral("none");
  const QString name = widget->objectName().isEmpty()
                           ? QString::fromLatin1(widget->metaObject()->className())
                           : widget->objectName();
  return name + QStringLiteral(" in \"") + widget->window()->windowTitle() + u'"';
}

}  // namespace

void LogFocusChanges(QApplication& app) {
  if (!lcFocus().isDebugEnabled()) return;
  QObject::connect(&app, &QApplication::focusChanged, &app, [](QWidget*, QWidget* now) {
    qCDebug(lcFocus).noquote() << "focus" << Describe(now);
  });
  QObject::connect(&app, &QGuiApplication::focusWindowChanged, &app, [](QWindow* window) {
    qCDebug(lcFocus).noquote() << "active window"
                               << (window ? u'"' + window->title() + u'"' : QStringLiteral("none"));
  });
}

FocusReturn::FocusReturn(QWidget& window) : window_(&window) {
  QWidget* focus = QApplication::focusWidget();
  if (!focus || focus->window() != &window) focus = window.focusWidget();
  control_ = focus;
}

FocusReturn::~FocusReturn() {
  if (!window_ || !control_) return;
  if (!control_->isVisibleTo(window_) || !control_->isEnabled()) return;
  control_->setFocus(Qt::OtherFocusReason);
  if (window_->isVisible()) {
    window_->activateWindow();
    TakeKeyboardBack(*window_);
  }
}

}  // namespace corvane
