#include "ui/icons/window_icon_pixels.h"

namespace corvane {

// The Windows build draws the window icon from its picture.
std::span<const PrerenderedPicture> WindowIconPixels() { return {}; }

}  // namespace corvane
