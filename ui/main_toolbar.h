#pragma once

// The main window's toolbar: its six picture buttons, the caption beside them, and the
// home-made tip (ToolTip1, which Timer1 hides again) that a button shows while the pointer
// moves over it.

#include <QObject>
#include <map>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QTimer;
class QWidget;

namespace corvane {

// The commands RunCommand runs, numbered as the toolbar's buttons that run them are indexed:
// toolbutton(9) is New.
inline constexpr int kModifyCommand = 0;
inline constexpr int kDeleteCommand = 1;
inline constexpr int kCloseCommand = 2;
inline constexpr int kAdvancedCommand = 3;
inline constexpr int kNewCommand = 9;
inline constexpr int kHelpCommand = 10;

class MainToolbar : public QObject {
  Q_OBJECT

 public:
  // window is the main window, whose palette and font the tip takes; client its form area.
  MainToolbar(QWidget& window, QWidget& client);

  // The toolbar with its buttons; the tip, made after Frame2 so that it lies over it.
  void CreateControls();
  void CreateTip();

  void ShowToolTipFor(int index);
  // Hides the tip and draws it away at once.
  void HideToolTip();
  // Hides the tip only.
  void HideTip();
  // Hides the tip, which the next button the pointer moves over shows again.
  void ForgetToolTip();

 signals:
  // The button of that command was clicked.
  void commandClicked(int command);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget& window_;
  QWidget& client_;

  QWidget* ToolBar = nullptr;
  // Keyed by the command each button runs.
  std::map<int, QAbstractButton*> toolbutton;
  QLabel* Label5 = nullptr;
  QLineEdit* ToolTip1 = nullptr;
  QTimer* Timer1 = nullptr;
};

}  // namespace corvane
