#pragma once

// The window icon drawn beforehand, at each size the main window offers the window system,
// so that the first show of the window need not read and draw its SVG. Made at build time
// from the same SVG, drawn the way PictureIcon draws it (tools/render_window_icon.cpp); the
// Windows build has none and draws the picture.

#include <cstdint>
#include <span>

namespace corvane {

// One square picture: size x size premultiplied ARGB pixels, row after row.
struct PrerenderedPicture {
  int size;
  const std::uint32_t* pixels;
};

std::span<const PrerenderedPicture> WindowIconPixels();

}  // namespace corvane
