#pragma once

// The toolbar's pictures drawn beforehand, at the buttons' size at 100 % and on the
// background the window draws behind them, so that the first paint of the toolbar need not
// read and draw six SVGs. Made at build time from the same SVGs, drawn the way the buttons
// draw them (tools/render_toolbar_pictures.cpp); the Windows build has none.

#include <cstdint>
#include <span>

namespace corvane {

struct DrawnToolbarPicture {
  const char* picture;  // the SVG's resource path, as the button is given it
  int width;            // pixels
  int height;
  std::uint32_t background;     // the opaque colour drawn on, 0xAARRGGBB
  const std::uint32_t* pixels;  // width x height premultiplied ARGB pixels, row after row
};

std::span<const DrawnToolbarPicture> DrawnToolbarPictures();

}  // namespace corvane
