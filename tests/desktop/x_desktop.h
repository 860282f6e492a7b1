#pragma once

// A real desktop for the tests that only one shows: a virtual X server (Xvfb) on a display
// number it picks itself, the openbox window manager on it (or, for a bare desktop, none),
// and a connection of our own that reads windows from the server and sends real input
// through the XTest extension, exactly as a keyboard and mouse would.

#include <X11/Xlib.h>
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace corvane::desktop {

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
  int Right() const { return x + width; }
  int Bottom() const { return y + height; }
  bool operator==(const Rect&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Rect& rect);

// Polls until done() holds; false when seconds passed first. Every wait of these tests is on
// a condition, so a loaded machine only makes them slower.
bool WaitUntil(const std::function<bool()>& done, double seconds = 20);

// The pixels of a part of the screen, 0xRRGGBB each.
struct Image {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

class XDesktop {
 public:
  // The one desktop of the test run with a window manager, started at the first call and
  // stopped at exit.
  static XDesktop& Shared();
  // The one without a window manager: nothing but the program decides where the keyboard is.
  static XDesktop& Bare();
  ~XDesktop();

  bool Managed() const { return withManager_; }

  const std::string& DisplayName() const { return displayName_; }
  Display* Connection() const { return display_; }
  Rect Screen() const;

  // The top-level windows that the window manager manages for process pid (on a bare
  // desktop: its top-level windows other than popups).
  std::vector<Window> ManagedWindows(pid_t pid) const;
  // Every window of process pid that is on the screen, popups (menus, lists, tips) included.
  std::vector<Window> ShownWindows(pid_t pid) const;
  std::string Title(Window window) const;
  bool IsMapped(Window window) const;
  // ICCCM WM_STATE: 1 normal, 3 iconic, 0 withdrawn or unknown.
  long WmState(Window window) const;
  // The window's own area (Qt's top-level, without the manager's decoration) on the screen.
  Rect ClientRect(Window window) const;
  // The window with the manager's decoration (_NET_FRAME_EXTENTS) around it.
  Rect FrameRect(Window window) const;
  std::vector<std::string> NetWmState(Window window) const;
  std::vector<std::string> WindowTypes(Window window) const;
  Window TransientFor(Window window) const;
  // The window that has the keyboard: the manager's active window, or on a bare desktop the
  // top-level window that holds the X input focus.
  Window ActiveWindow() const;

  // Real input through XTest.
  void MoveMouse(int x, int y);
  void Press(unsigned button);
  void Release(unsigned button);
  void Click(int x, int y, unsigned button = 1);
  void DoubleClick(int x, int y);
  // Presses at from, moves in steps to to, releases there: a drag of the user's.
  void Drag(int fromX, int fromY, int toX, int toY);
  // One key by its keysym name ("Delete", "Escape", "Return", "a"), with Shift when asked.
  void Key(const std::string& keysym, bool shift = false);
  // A key pressed while a modifier key ("Alt_L", "Control_L") is held.
  void Chord(const std::string& modifier, const std::string& keysym);
  // Types ASCII text key by key, with Shift where the keyboard map needs it.
  void Type(const std::string& text);

  // What a task bar or pager asks of the manager.
  void RequestActivate(Window window);
  void RequestNormalState(Window window);

  Image Capture(const Rect& area) const;
  // The whole screen as a PNG (or PPM when no converter is installed).
  void SaveScreenshot(const std::string& path) const;

 private:
  explicit XDesktop(bool withManager);
  void Start();
  bool OwnedBy(Window window, pid_t pid) const;
  void Stop();
  Atom Intern(const char* name) const;
  std::vector<unsigned long> CardinalProperty(Window window, const char* name, Atom type) const;
  void Sync() const;

  bool withManager_ = true;
  pid_t server_ = -1;
  pid_t manager_ = -1;
  std::string displayName_;
  std::string home_;
  Display* display_ = nullptr;
};

}  // namespace corvane::desktop
