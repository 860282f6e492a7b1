#pragma once

// Where the window system really holds a top-level window's own area (without the window
// manager's decoration), in screen pixels. Qt takes a place or size it asked for as the
// window's at once; a window manager may drop the request all the same, and only the X
// server then knows where the window is.

#include <QRect>
#include <optional>

class QWindow;

namespace corvane {

// Nothing where no window system can be asked (offscreen, or not X) or the window has no
// native window: Qt's own geometry is then the window's.
struct WindowPlace {
  QRect client;  // the window's own area
  QRect frame;   // with the window manager's decoration (the client's where there is none)
};
std::optional<WindowPlace> WindowSystemGeometry(const QWindow& window);

}  // namespace corvane
