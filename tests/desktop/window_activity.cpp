/*
 * Watches one window over an X connection of its own and turns the server's events into counts and
 * a readable trace. The constructor subscribes to damage on the window and to changes of the
 * root's children, then records where the top-level stands. Poll drains the queue, compares each
 * new place with the recorded one and counts the differences; a map of the top-level starts the
 * counts for moves, resizes and redraws afresh.
 */
#include "desktop/window_activity.h"

#include <stdexcept>

namespace corvane::desktop {

namespace {
// Measured from the last counted redraw: with full drawings at 100, 115 and 125 ms, the second is
// skipped and the third, 25 ms on, counts.
constexpr Time kOneRedrawMs = 20;
}  // namespace

WindowActivity::WindowActivity(const XDesktop& desktop, Window window) : window_(window) {
  display_ = XOpenDisplay(desktop.DisplayName().c_str());
  if (!display_) throw std::runtime_error("cannot connect to " + desktop.DisplayName());
  int error = 0;
  if (!XDamageQueryExtension(display_, &damageEvent_, &error)) {
    throw std::runtime_error("the X server has no DAMAGE");
  }
  XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
  // Raw rectangles: one event per drawing, not one per new damage.
  damage_ = XDamageCreate(display_, window_, XDamageReportRawRectangles);
  // Without this starting place, the first configure event would only be recorded, not counted as
  // a move or resize.
  if (const Window top = TopLevel(); top != None) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display_, top, &attributes)) {
      places_[top] = {attributes.x, attributes.y, attributes.width, attributes.height};
    }
  }
  // The server has handled the subscriptions before the caller goes on to change the window.
  XSync(display_, False);
}

WindowActivity::~WindowActivity() {
  if (damage_) XDamageDestroy(display_, damage_);
  XCloseDisplay(display_);
}

// Climbs from window_ to the ancestor whose parent is the root; None when a query fails.
Window WindowActivity::TopLevel() const {
  Window current = window_;
  for (;;) {
    Window root = None, parent = None;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display_, current, &root, &parent, &children, &count)) return None;
    if (children) XFree(children);
    if (parent == root) return current;
    if (parent == None) return None;
    current = parent;
  }
}

void WindowActivity::Poll() {
  XSync(display_, False);
  while (XPending(display_) > 0) {
    XEvent event;
    XNextEvent(display_, &event);
    // The server assigns extension event numbers at run time, so this cannot be a case label
    // below.
    if (event.type == damageEvent_ + XDamageNotify) {
      const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
      // One drawing of the window may reach the server as several requests (the map's own
      // exposure among them), all within a few milliseconds: that is one redraw.
      if (damage.drawable == window_ && damage.area.width >= damage.geometry.width &&
          damage.area.height >= damage.geometry.height &&
          (!drawnSinceMap_ || damage.timestamp - lastRedraw_ > kOneRedrawMs)) {
        ++fullRedraws_;
        trace_ += " redraw";
        if (drawnSinceMap_)
          trace_ += " " + std::to_string(damage.timestamp - lastRedraw_) + " ms on";
        drawnSinceMap_ = true;
        lastRedraw_ = damage.timestamp;
      }
      continue;
    }
    // Looked up for each event, since a window manager may put the window into a new frame.
    const Window top = TopLevel();
    if (top == None) continue;
    switch (event.type) {
      case CreateNotify:
        if (event.xcreatewindow.window == top) {
          const XCreateWindowEvent& e = event.xcreatewindow;
          places_[top] = {e.x, e.y, e.width, e.height};
        }
        break;
      case MapNotify:
        if (event.xmap.window != top) break;
        ++maps_;
        // The first full drawing after a map counts however soon it comes.
        drawnSinceMap_ = false;
        moves_ = resizes_ = fullRedraws_ = 0;
        trace_ += " map";
        break;
      case ConfigureNotify: {
        const XConfigureEvent& e = event.xconfigure;
        if (e.window != top) break;
        const Rect now{e.x, e.y, e.width, e.height};
        auto known = places_.find(top);
        // An event that leaves the place unchanged, such as a restacking, counts nothing; one that
        // changes both position and size counts as a move and a resize.
        if (known != places_.end()) {
          if (known->second.x != now.x || known->second.y != now.y) {
            ++moves_;
            trace_ += " move to " + std::to_string(now.x) + "," + std::to_string(now.y);
          }
          if (known->second.width != now.width || known->second.height != now.height) {
            ++resizes_;
            trace_ += " size " + std::to_string(now.width) + "x" + std::to_string(now.height);
          }
        }
        places_[top] = now;
        break;
      }
      default:
        break;
    }
  }
}

}  // namespace corvane::desktop
