/*
 * Starts a private Xvfb server, with or without openbox on it, and drives it over one Xlib
 * connection. Window queries read properties and the window tree, input goes out as XTest events,
 * and pixels come back from the root window. Start runs in the constructor and sets display_,
 * which the queries and input methods share. Input methods sync with the server and then pause
 * briefly, so that the program under test can react before the next step. Stop closes the
 * connection first, then ends the processes and removes the temporary home folder.
 */
#include "desktop/x_desktop.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <thread>

#include "desktop/process.h"

namespace corvane::desktop {

namespace {

// Windows come and go while they are looked at (a message box closes, a dialog is destroyed):
// a request about a window that is gone fails, and reads as nothing found.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

void Pause(int milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// Reads the display number that Xvfb -displayfd writes once it listens.
std::string ReadDisplayNumber(int fd, double seconds) {
  // Collects pieces until a newline arrives, because one read may bring only part of the line: "9"
  // and then "9\n" give "99". A timeout, a read error or end of file gives an empty string.
  std::string text;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(int(seconds * 1000));
  while (text.find('\n') == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // The time left is worked out anew in each round, so partial reads cannot stretch the total
    // wait.
    if (left.count() <= 0) return std::string();
    pollfd wait{fd, POLLIN, 0};
    // A timeout and a poll interrupted by a signal both land here; the check above decides whether
    // any time is left.
    if (::poll(&wait, 1, int(left.count())) <= 0) continue;
    char buffer[64];
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    // Zero means that nobody holds the write end any more, so no number can follow.
    if (got <= 0) return std::string();
    text.append(buffer, static_cast<std::size_t>(got));
  }
  return text.substr(0, text.find('\n'));
}

}  // namespace

// Prints the X geometry form, such as 800x600+10+20.
std::ostream& operator<<(std::ostream& out, const Rect& rect) {
  return out << rect.width << "x" << rect.height << "+" << rect.x << "+" << rect.y;
}

bool WaitUntil(const std::function<bool()>& done, double seconds) {
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(int(seconds * 1000));
  for (;;) {
    // The condition is tested before the clock, so it gets at least one try even when seconds is
    // 0.
    if (done()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    Pause(20);
  }
}

XDesktop& XDesktop::Shared() {
  // The local static starts the desktop at the first call and stops it through the destructor at
  // exit. If the constructor throws, the static stays unset and the next call tries again. The
  // constructor is private, so std::make_unique could not reach it.
  static std::unique_ptr<XDesktop> desktop(new XDesktop(true));
  return *desktop;
}

XDesktop& XDesktop::Bare() {
  static std::unique_ptr<XDesktop> desktop(new XDesktop(false));
  return *desktop;
}

XDesktop::XDesktop(bool withManager) : withManager_(withManager) { Start(); }
XDesktop::~XDesktop() { Stop(); }

void XDesktop::Start() {
  char folder[] = "/tmp/corvane-desktop-XXXXXX";
  // mkdtemp writes the chosen name over the XXXXXX, which is why folder is a writable array and
  // not a pointer to a literal.
  if (!::mkdtemp(folder)) throw std::runtime_error("no temporary folder for the desktop");
  home_ = folder;

  // Xvfb picks a free display number itself and tells it on the descriptor: no race with
  // other servers on the machine.
  int numberPipe[2];
  if (::pipe(numberPipe) != 0) throw std::runtime_error("no pipe for Xvfb");
  // The command line names the pipe's write end by number, so the child must hold it under that
  // same number. With -noreset the server keeps its state when its last client disconnects. Depth
  // 24 matches the 0xRRGGBB pixels that Capture returns.
  server_ = Spawn({"Xvfb", "-displayfd", std::to_string(numberPipe[1]), "-screen", "0",
                   "1024x768x24", "-nolisten", "tcp", "-noreset"},
                  {}, home_ + "/xvfb.log", numberPipe[1]);
  ::close(numberPipe[1]);
  // Our own copy of the write end is closed by now, so a server that dies early shows as end of
  // file instead of costing the full 60 seconds.
  const std::string number = ReadDisplayNumber(numberPipe[0], 60);
  ::close(numberPipe[0]);
  if (number.empty()) throw std::runtime_error("Xvfb did not start; see " + home_ + "/xvfb.log");
  displayName_ = ":" + number;
  // The handler applies to the whole process. Xlib's default one would end the test run at the
  // first request about a window that has just closed.
  XSetErrorHandler(IgnoreError);
  display_ = XOpenDisplay(displayName_.c_str());
  if (!display_) throw std::runtime_error("cannot connect to " + displayName_);
  int event = 0, error = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(display_, &event, &error, &major, &minor)) {
    throw std::runtime_error("the X server has no XTest");
  }

  if (!withManager_) {
    // A point just inside the bottom right corner of the 1024x768 screen.
    MoveMouse(1020, 760);
    return;
  }
  // HOME and the XDG folders lie in the temporary folder, so the settings of the user who runs the
  // tests do not reach openbox, and what it writes there goes away with the folder.
  manager_ = Spawn({"openbox", "--sm-disable"},
                   {"DISPLAY=" + displayName_, "HOME=" + home_,
                    "XDG_CONFIG_HOME=" + home_ + "/config", "XDG_CACHE_HOME=" + home_ + "/cache"},
                   home_ + "/openbox.log");
  // A started process is not yet a working manager. The root property appears once openbox has
  // taken over the screen; a window opened earlier could be seen without its frame.
  const bool managed = WaitUntil(
      [this] {
        return !CardinalProperty(DefaultRootWindow(display_), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW)
                    .empty();
      },
      60);
  if (!managed) throw std::runtime_error("openbox did not start; see " + home_ + "/openbox.log");
  // Away from where the windows open, so that no tooltip or hover changes what they show.
  MoveMouse(1020, 760);
}

void XDesktop::Stop() {
  // The connection closes while the server still runs. Using it after the server has gone would be
  // an Xlib I/O error, which by default ends the process.
  if (display_) XCloseDisplay(display_);
  display_ = nullptr;
  // The qualified name selects the free function; a plain Stop here would find this member. The
  // manager goes before the server it is a client of.
  desktop::Stop(manager_);
  desktop::Stop(server_);
  // Setting the variable to any value, even an empty one, keeps the folder with its logs. The
  // error_code overload reports a failed removal without throwing, which matters because the
  // destructor calls this.
  if (!home_.empty() && !std::getenv("CORVANE_DESKTOP_KEEP")) {
    std::error_code ignored;
    std::filesystem::remove_all(home_, ignored);
  }
}

// False creates the atom if the server does not know it yet.
Atom XDesktop::Intern(const char* name) const { return XInternAtom(display_, name, False); }

// Waits until the server has handled every request sent so far; False leaves queued events in
// place.
void XDesktop::Sync() const { XSync(display_, False); }

// Returns the property's 32-bit items, at most 1024 of them. A missing property, another type,
// another format and a vanished window all give an empty vector, so callers test for empty and
// need no error path.
std::vector<unsigned long> XDesktop::CardinalProperty(Window window, const char* name,
                                                      Atom type) const {
  Atom actualType = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<unsigned long> values;
  if (XGetWindowProperty(display_, window, Intern(name), 0, 1024, False, type, &actualType, &format,
                         &count, &after, &data) == Success &&
      data) {
    if (format == 32) {
      // Xlib delivers format 32 items as C longs, eight bytes each on 64-bit Linux, so reading
      // them as uint32_t would split every value in two.
      const auto* longs = reinterpret_cast<const unsigned long*>(data);
      values.assign(longs, longs + count);
    }
    XFree(data);
  }
  return values;
}

Rect XDesktop::Screen() const {
  return Rect{0, 0, DisplayWidth(display_, DefaultScreen(display_)),
              DisplayHeight(display_, DefaultScreen(display_))};
}

bool XDesktop::OwnedBy(Window window, pid_t pid) const {
  const std::vector<unsigned long> owner = CardinalProperty(window, "_NET_WM_PID", XA_CARDINAL);
  // The program itself sets this property, so a window without it belongs to no process here.
  return !owner.empty() && pid_t(owner.front()) == pid;
}

std::vector<Window> XDesktop::ManagedWindows(pid_t pid) const {
  Sync();
  std::vector<Window> windows;
  if (!withManager_) {
    Window root = None, parent = None, *children = nullptr;
    unsigned count = 0;
    // Without a manager nothing puts frames around windows, so the root's direct children are the
    // top-level windows. Unmapped ones are listed too, unlike in ShownWindows.
    if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count)) {
      return windows;
    }
    for (unsigned i = 0; i < count; ++i) {
      XWindowAttributes attributes{};
      if (!XGetWindowAttributes(display_, children[i], &attributes)) continue;
      if (!attributes.override_redirect && OwnedBy(children[i], pid)) {
        windows.push_back(children[i]);
      }
    }
    if (children) XFree(children);
    return windows;
  }
  // The manager lists the programs' own windows and not its frames, so the owner can be read from
  // each entry directly.
  for (unsigned long window :
       CardinalProperty(DefaultRootWindow(display_), "_NET_CLIENT_LIST", XA_WINDOW)) {
    if (OwnedBy(window, pid)) windows.push_back(window);
  }
  return windows;
}

std::vector<Window> XDesktop::ShownWindows(pid_t pid) const {
  Sync();
  std::vector<Window> shown;
  // A window manager's frames stand between the root and the program's windows: one level
  // below the root's children is enough to find them.
  const std::function<void(Window, int)> walk = [&](Window window, int depth) {
    Window root = None, parent = None, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display_, window, &root, &parent, &children, &count)) return;
    for (unsigned i = 0; i < count; ++i) {
      if (OwnedBy(children[i], pid)) {
        if (IsMapped(children[i])) shown.push_back(children[i]);
      } else if (depth > 0) {
        walk(children[i], depth - 1);
      }
    }
    if (children) XFree(children);
  };
  walk(DefaultRootWindow(display_), 1);
  return shown;
}

std::string XDesktop::Title(Window window) const {
  Atom actualType = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string title;
  if (XGetWindowProperty(display_, window, Intern("_NET_WM_NAME"), 0, 1024, False,
                         Intern("UTF8_STRING"), &actualType, &format, &count, &after,
                         &data) == Success &&
      data) {
    // The items are bytes of UTF-8, so count is the length in bytes. The limit of 1024 counts
    // four-byte units, which allows 4096 bytes.
    title.assign(reinterpret_cast<const char*>(data), count);
    XFree(data);
  }
  return title;
}

bool XDesktop::IsMapped(Window window) const {
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display_, window, &attributes)) return false;
  // IsViewable also requires every ancestor to be mapped, so a window inside a hidden frame does
  // not count as shown.
  return attributes.map_state == IsViewable;
}

long XDesktop::WmState(Window window) const {
  // The property's type has the same name as the property, so one atom name serves for both. Only
  // the first item, the state, is used.
  const Atom wmState = Intern("WM_STATE");
  const std::vector<unsigned long> state = CardinalProperty(window, "WM_STATE", wmState);
  return state.empty() ? 0 : long(state.front());
}

Rect XDesktop::ClientRect(Window window) const {
  Sync();
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display_, window, &attributes)) return Rect{};
  int x = 0, y = 0;
  Window child = None;
  // The attributes give a position relative to the parent, which is the frame under a manager, so
  // the window's origin is translated to root coordinates.
  XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
  return Rect{x, y, attributes.width, attributes.height};
}

Rect XDesktop::FrameRect(Window window) const {
  Rect rect = ClientRect(window);
  const std::vector<unsigned long> extents =
      CardinalProperty(window, "_NET_FRAME_EXTENTS", XA_CARDINAL);
  // The extents come as left, right, top, bottom. A client of 400x300 at 100,100 with extents 1,
  // 1, 20, 5 gives a frame of 402x325 at 99,80. Without the property the client area is returned
  // unchanged.
  if (extents.size() == 4) {
    const int left = int(extents[0]), right = int(extents[1]);
    const int top = int(extents[2]), bottom = int(extents[3]);
    rect = Rect{rect.x - left, rect.y - top, rect.width + left + right, rect.height + top + bottom};
  }
  return rect;
}

std::vector<std::string> XDesktop::NetWmState(Window window) const {
  std::vector<std::string> names;
  for (unsigned long atom : CardinalProperty(window, "_NET_WM_STATE", XA_ATOM)) {
    if (char* name = XGetAtomName(display_, Atom(atom))) {
      names.emplace_back(name);
      XFree(name);
    }
  }
  return names;
}

std::vector<std::string> XDesktop::WindowTypes(Window window) const {
  std::vector<std::string> names;
  for (unsigned long atom : CardinalProperty(window, "_NET_WM_WINDOW_TYPE", XA_ATOM)) {
    if (char* name = XGetAtomName(display_, Atom(atom))) {
      names.emplace_back(name);
      XFree(name);
    }
  }
  return names;
}

Window XDesktop::TransientFor(Window window) const {
  Window owner = None;
  if (!XGetTransientForHint(display_, window, &owner)) return None;
  return owner;
}

Window XDesktop::ActiveWindow() const {
  if (!withManager_) {
    Window focus = None;
    int revert = 0;
    XGetInputFocus(display_, &focus, &revert);
    // Up to the window that is a child of the root.
    for (Window window = focus; window != None && window != PointerRoot;) {
      Window root = None, parent = None, *children = nullptr;
      unsigned count = 0;
      if (!XQueryTree(display_, window, &root, &parent, &children, &count)) return None;
      if (children) XFree(children);
      if (parent == root || parent == None) return window;
      window = parent;
    }
    return None;
  }
  const std::vector<unsigned long> active =
      CardinalProperty(DefaultRootWindow(display_), "_NET_ACTIVE_WINDOW", XA_WINDOW);
  return active.empty() ? None : Window(active.front());
}

void XDesktop::MoveMouse(int x, int y) {
  // Screen -1 means the screen the pointer is on.
  XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
  Sync();
  Pause(15);
}

void XDesktop::Press(unsigned button) {
  XTestFakeButtonEvent(display_, button, True, CurrentTime);
  Sync();
  Pause(15);
}

void XDesktop::Release(unsigned button) {
  XTestFakeButtonEvent(display_, button, False, CurrentTime);
  Sync();
  Pause(15);
}

void XDesktop::Click(int x, int y, unsigned button) {
  MoveMouse(x, y);
  Press(button);
  Release(button);
}

void XDesktop::DoubleClick(int x, int y) {
  MoveMouse(x, y);
  // The pauses in Press and Release put the second press at least 30 ms after the first, well
  // inside usual double-click times.
  Press(1);
  Release(1);
  Press(1);
  Release(1);
}

void XDesktop::Drag(int fromX, int fromY, int toX, int toY) {
  MoveMouse(fromX, fromY);
  Press(1);
  constexpr int kSteps = 8;
  for (int step = 1; step <= kSteps; ++step) {
    // Multiplying before dividing makes the last step land exactly on the target. From 100 to 150
    // the steps begin at 106 and end at 150; dividing first would end at 148.
    MoveMouse(fromX + (toX - fromX) * step / kSteps, fromY + (toY - fromY) * step / kSteps);
    Pause(25);
  }
  Release(1);
}

void XDesktop::Key(const std::string& keysym, bool shift) {
  const KeySym sym = XStringToKeysym(keysym.c_str());
  if (sym == NoSymbol) throw std::runtime_error("no keysym " + keysym);
  const KeyCode code = XKeysymToKeycode(display_, sym);
  if (code == 0) throw std::runtime_error("no key for " + keysym);
  // A symbol on the shifted level of its key needs Shift, as a typist would press it.
  const bool needsShift = shift || (XkbKeycodeToKeysym(display_, code, 0, 0) != sym &&
                                    XkbKeycodeToKeysym(display_, code, 0, 1) == sym);
  const KeyCode shiftCode = XKeysymToKeycode(display_, XK_Shift_L);
  if (needsShift) XTestFakeKeyEvent(display_, shiftCode, True, CurrentTime);
  XTestFakeKeyEvent(display_, code, True, CurrentTime);
  XTestFakeKeyEvent(display_, code, False, CurrentTime);
  if (needsShift) XTestFakeKeyEvent(display_, shiftCode, False, CurrentTime);
  Sync();
  Pause(15);
}

void XDesktop::Chord(const std::string& modifier, const std::string& keysym) {
  const KeyCode held = XKeysymToKeycode(display_, XStringToKeysym(modifier.c_str()));
  if (held == 0) throw std::runtime_error("no key for " + modifier);
  XTestFakeKeyEvent(display_, held, True, CurrentTime);
  Sync();
  Pause(15);
  // Key releases only what it pressed itself, so the modifier is still down for the whole key
  // stroke.
  Key(keysym);
  XTestFakeKeyEvent(display_, held, False, CurrentTime);
  Sync();
  Pause(15);
}

void XDesktop::Type(const std::string& text) {
  for (const char c : text) {
    // The code of a line feed is not the keysym of the Return key, so this one goes by name.
    if (c == '\n') {
      Key("Return");
      continue;
    }
    // Printable ASCII keysyms are the characters' own codes.
    const KeySym sym = KeySym(static_cast<unsigned char>(c));
    // The name makes a round trip: a space becomes "space", which Key turns back into the same
    // keysym. Characters without a keysym name are skipped. The string belongs to Xlib and must
    // not be freed.
    if (char* name = XKeysymToString(sym)) Key(name);
  }
}

void XDesktop::RequestActivate(Window window) {
  XEvent message{};
  message.xclient.type = ClientMessage;
  message.xclient.window = window;
  message.xclient.message_type = Intern("_NET_ACTIVE_WINDOW");
  message.xclient.format = 32;
  message.xclient.data.l[0] = 2;  // from a pager or task bar
  message.xclient.data.l[1] = CurrentTime;
  // The message names the window but goes to the root with the substructure masks, which is where
  // a window manager listens for such requests.
  XSendEvent(display_, DefaultRootWindow(display_), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &message);
  Sync();
}

void XDesktop::RequestNormalState(Window window) {
  // Mapping an iconified window asks the manager to bring it back to the normal state; activation
  // follows once there is a window to activate.
  XMapWindow(display_, window);
  RequestActivate(window);
}

Image XDesktop::Capture(const Rect& area) const {
  Sync();
  Image image;
  // Reading from the root gives what is visible, including other windows that overlap the area. An
  // area that reaches beyond the screen makes the request fail, and the image stays empty.
  XImage* shot = XGetImage(display_, DefaultRootWindow(display_), area.x, area.y,
                           unsigned(area.width), unsigned(area.height), AllPlanes, ZPixmap);
  if (!shot) return image;
  image.width = area.width;
  image.height = area.height;
  image.pixels.resize(std::size_t(area.width) * std::size_t(area.height));
  for (int y = 0; y < area.height; ++y) {
    for (int x = 0; x < area.width; ++x) {
      // Rows follow one another from the top, the layout that Image::At expects. The mask drops
      // the bits above the 24 colour bits.
      image.pixels[std::size_t(y) * area.width + x] = uint32_t(XGetPixel(shot, x, y) & 0xFFFFFF);
    }
  }
  XDestroyImage(shot);
  return image;
}

void XDesktop::SaveScreenshot(const std::string& path) const {
  const Image image = Capture(Screen());
  if (image.pixels.empty()) return;
  const std::string ppm = path + ".ppm";
  {
    // The inner block closes the stream, so the file is complete before the converter reads it.
    std::ofstream out(ppm, std::ios::binary);
    out << "P6\n" << image.width << " " << image.height << "\n255\n";
    for (uint32_t pixel : image.pixels) {
      // P6 wants red, green, blue as single bytes: 0x3366CC becomes 33 66 CC.
      const char rgb[3] = {char((pixel >> 16) & 0xFF), char((pixel >> 8) & 0xFF),
                           char(pixel & 0xFF)};
      out.write(rgb, 3);
    }
  }
  // The PPM goes away only when the conversion succeeded; otherwise it stays beside the requested
  // path as the result.
  if (RunCapture({"convert", ppm, path}).first == 0) std::filesystem::remove(ppm);
}

}  // namespace corvane::desktop
