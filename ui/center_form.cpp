#include "ui/center_form.h"

#include <QScreen>
#include <QWidget>
#include <algorithm>

#include "ui/twips.h"

namespace corvane {

void CenterForm(QWidget& window) {
  if (!window.screen()) return;
  window.move(CentredPlace(window));
}

QPoint CentredPlace(const QWidget& window) {
  const QScreen* screen = window.screen();
  if (!screen) return window.pos();
  const QRect area = screen->geometry();
  double width = PixelsToTwips(window.width());
  double height = PixelsToTwips(window.height());
  // The main window's size is the whole window's, as its layouts reckon it.
  if (const auto* classic = dynamic_cast<const ClassicSizedWindow*>(&window)) {
    width = classic->WindowWidthTwips();
    height = classic->WindowHeightTwips();
  }
  const double left = (PixelsToTwips(area.width()) - width) / 2;
  const double top = (PixelsToTwips(area.height()) - height) / 2;
  // A window's position is that of its frame's top left.
  QPoint place(area.x() + TwipsToPixels(left), area.y() + TwipsToPixels(top));
  // A window as tall as the screen allows keeps its whole frame on the screen: centred by
  // the classic non-client height, its real frame could reach past the bottom.
  const QRect work = screen->availableGeometry();
  const int lowest = work.y() + work.height() - window.frameGeometry().height();
  place.setY(std::max(work.y(), std::min(place.y(), lowest)));
  return place;
}

}  // namespace corvane
