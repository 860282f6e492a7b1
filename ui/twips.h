#pragma once

// Places and sizes are given in twips, 15 to a pixel at 96 dots per inch.

#include <QRect>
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

}  // namespace corvane
