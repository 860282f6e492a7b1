#pragma once

// Keeps a window's tab order to the controls the user can see. A control lies in the focus
// chain only while it is shown and wholly inside every frame that holds it: the main
// window's layouts are made by giving Frame2 a height, so the controls below that height
// are still "visible" to Qt, only clipped, and Tab would vanish into them.
//
// The keeper watches the controls and their frames, and takes each control out of the
// chain (no focus policy) or puts it back (the policy it was made with) whenever one of
// them is shown, hidden, moved or resized. A focus left on a control that went out of sight
// moves to the first control in the order that can be seen.

#include <QApplication>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <utility>
#include <vector>

namespace corvane {

class VisibleFocusChain : public QObject {
 public:
  // order: the window's tab order; each control keeps the focus policy it has now for the
  // times it can be seen.
  VisibleFocusChain(QWidget& window, std::vector<QWidget*> order);

  // True when control is shown and no part of it lies outside a frame that holds it.
  static bool CanBeSeen(const QWidget& window, const QWidget& control);

  // Brings every control's focus policy in line with what can be seen now.
  void Update();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Watch(QWidget* widget);

  QWidget& window_;
  std::vector<std::pair<QPointer<QWidget>, Qt::FocusPolicy>> controls_;
  std::vector<QObject*> watched_;
  bool updating_ = false;
};

// Asks for the keyboard for window once the window system has shown it again (after a hide
// and show, or after a modal window closed). The window manager can give the X focus to a
// window before Qt has it mapped; Qt then takes the window for inactive, keys still arrive
// but the focus Tab moves is one a screen reader never hears of. While no other window of
// the program is active, window is.
void TakeKeyboardBack(QWidget& window);

// Notes every change of the focus widget and of the active window under the logging category
// corvane.focus (QT_LOGGING_RULES="corvane.focus.debug=true"): where the keyboard went, for a
// fault that only a busy desktop shows.
void LogFocusChanges(QApplication& app);

// Gives the focus back, when it goes out of scope, to the control of window that had it when
// it was made: a modal window (a message box, a dialog, the wizard) takes the focus with it
// and the window system does not always hand it back to the same control. What the opener
// then does with the focus (a failed check moves it to its field) comes after and wins.
class FocusReturn {
 public:
  explicit FocusReturn(QWidget& window);
  ~FocusReturn();
  FocusReturn(const FocusReturn&) = delete;
  FocusReturn& operator=(const FocusReturn&) = delete;

 private:
  QPointer<QWidget> window_;
  QPointer<QWidget> control_;
};

}  // namespace corvane
