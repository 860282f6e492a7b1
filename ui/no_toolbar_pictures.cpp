#include "ui/toolbar_pictures.h"

namespace corvane {

// The Windows build draws the toolbar's pictures.
std::span<const DrawnToolbarPicture> DrawnToolbarPictures() { return {}; }

}  // namespace corvane
