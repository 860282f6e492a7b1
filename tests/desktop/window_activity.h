#pragma once

// What the X server does to one window over a while, as another client sees it: each change
// of the place of its top-level (the window manager's frame, or the window itself on a bare
// desktop) while it is on the screen, and each drawing that covers all of the window.

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <map>
#include <string>

#include "desktop/x_desktop.h"

namespace corvane::desktop {

class WindowActivity {
 public:
  // Starts watching window (a client window of the program) on desktop.
  WindowActivity(const XDesktop& desktop, Window window);
  ~WindowActivity();
  WindowActivity(const WindowActivity&) = delete;
  WindowActivity& operator=(const WindowActivity&) = delete;

  // Reads the events that came since the last call.
  void Poll();
  // Counted since the window was last mapped (the map itself, and where the window is put
  // before it, are the change that showed it).
  int Moves() const { return moves_; }
  int Resizes() const { return resizes_; }
  int FullRedraws() const { return fullRedraws_; }
  int Maps() const { return maps_; }
  // The moves and redraws in the order they came, for a failure's message.
  const std::string& Trace() const { return trace_; }

 private:
  // The child of the root window that holds window_, or None.
  Window TopLevel() const;

  Display* display_ = nullptr;
  Window window_;
  Damage damage_ = 0;
  int damageEvent_ = 0;
  std::map<Window, Rect> places_;
  int moves_ = 0, resizes_ = 0, fullRedraws_ = 0, maps_ = 0;
  std::string trace_;
  bool drawnSinceMap_ = false;
  Time lastRedraw_ = 0;
};

}  // namespace corvane::desktop
