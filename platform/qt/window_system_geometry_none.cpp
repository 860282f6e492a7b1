#include "platform/qt/window_system_geometry.h"

namespace corvane {

// The window system grants every request here (Windows) or cannot be asked.
std::optional<WindowPlace> WindowSystemGeometry(const QWindow&) { return std::nullopt; }

}  // namespace corvane
