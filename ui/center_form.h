#pragma once

// Centring a window on its screen, as every window of the program is placed.

#include <QPoint>

class QWidget;

namespace corvane {

// A window whose size is reckoned as the classic whole window's, title bar, borders and
// menu bar included, rather than the top-level widget's own (the main window's layouts).
class ClassicSizedWindow {
 public:
  virtual double WindowWidthTwips() const = 0;
  virtual double WindowHeightTwips() const = 0;

 protected:
  ~ClassicSizedWindow() = default;
};

// Centres window on its screen: left = (screen width - window width) / 2, the same for the
// top, the window's size being the top-level widget's own (frame excluded), or the classic
// whole window's for a ClassicSizedWindow.
void CenterForm(QWidget& window);
// Where CenterForm puts the window's frame (its top left on the screen).
QPoint CentredPlace(const QWidget& window);

}  // namespace corvane
