#pragma once

// Places and sizes are given in twips, 15 to a pixel at 96 dots per inch.

#include <QRect>
#include <QWidget>
#include <cmath>

namespace corvane {

inline constexpr double kTwipsPerPixel = 15.0;

inline int TwipsToPixels(double twips) {
  return static_cast<int>(std::lround(twips / kTwipsPerPixel));
}
inline double PixelsToTwips(int pixels) { return pixels * kTwipsPerPixel; }
inline QRect TwipsRect(double left, double top, double width, double height) {
  return QRect(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width),
               TwipsToPixels(height));
}

// A control's height and top in twips, as the layouts read and set them.
inline double HeightTwips(const QWidget* widget) { return PixelsToTwips(widget->height()); }
inline void SetHeightTwips(QWidget* widget, double twips) {
  widget->resize(widget->width(), TwipsToPixels(twips));
}
inline double TopTwips(const QWidget* widget) { return PixelsToTwips(widget->y()); }
inline void SetTopTwips(QWidget* widget, double twips) {
  widget->move(widget->x(), TwipsToPixels(twips));
}

}  // namespace corvane
