#pragma once

// The measured side of the start-up benchmarks: small programs started afresh for every
// measurement, which tell the benchmark on a pipe when their window is completely drawn.
// "Completely drawn" is the first paint of the window and all its controls, flushed and
// synchronised with the display server, so that the picture is on the screen. The Windows
// build's programs, which run under Wine, report on their standard output (descriptor 1).

#include <unistd.h>
#ifdef _WIN32
#include <windows.h>
// windows.h first
#include <psapi.h>
#else
#include <xcb/xcb.h>
#endif

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace corvane_bench {

#ifndef _WIN32
// One memory line of /proc/self/status in MB, read by format ("VmRSS: %lf kB"); 0 when absent.
inline double StatusMB(const char* format) {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (!status) return 0;
  char line[256];
  double kilobytes = 0;
  while (std::fgets(line, sizeof line, status)) {
    if (std::sscanf(line, format, &kilobytes) == 1) break;
  }
  std::fclose(status);
  return kilobytes / 1024.0;
}
#endif

// The peak resident memory of this process so far, in MB: on Windows its peak working set
// (under Wine, the high-water mark of the Linux process that runs it).
inline double PeakResidentMB() {
#ifdef _WIN32
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
  return static_cast<double>(counters.PeakWorkingSetSize) / (1024.0 * 1024.0);
#else
  return StatusMB("VmHWM: %lf kB");
#endif
}

// Returns once the display has what the windows have flushed, without running anything the
// program has queued meanwhile. Qt's own sync() runs the queued work first: work that a
// program puts off until its window is on the screen would count as part of drawing it.
inline void WaitForDisplay() {
#ifdef _WIN32
  // Windows has drawn on the flush. Wine hands a window's picture to its X server when the
  // program looks for a message and none is there: a look for one that nothing sends.
  GdiFlush();
  MSG message;
  constexpr UINT kNeverSent = WM_APP + 0x3FFF;
  PeekMessageW(&message, reinterpret_cast<HWND>(-1), kNeverSent, kNeverSent, PM_NOREMOVE);
#else
  // The X server has done everything that was sent before it answers a request.
  if (auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>()) {
    xcb_connection_t* connection = x11->connection();
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    return;
  }
  QGuiApplication::sync();
#endif
}

inline double NowMs() {
  return std::chrono::duration<double, std::milli>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Writes one line of figures to the benchmark and leaves without the teardown.
[[noreturn]] inline void ReportAndExit(int fd, const std::string& line) {
  const std::string text = line + "\n";
  const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  _exit(written ? 0 : 3);
}

// Calls done() once a window that `watched` accepts has been painted, with every control in
// it, for the first time after Arm(): a paint of a window is one pass over all of it, and a
// zero timer started in that pass runs once the pass and its flush are over.
class PaintWatch : public QObject {
 public:
  explicit PaintWatch(std::function<bool(QWidget*)> watched) : watched_(std::move(watched)) {
    qApp->installEventFilter(this);
  }
  explicit PaintWatch(QWidget* window)
      : PaintWatch([window](QWidget* painted) { return painted == window; }) {}

  void Arm(std::function<void()> done) {
    done_ = std::move(done);
    armed_ = true;
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (armed_ && event->type() == QEvent::Paint && watched->isWidgetType() &&
        watched_(static_cast<QWidget*>(watched)->window())) {
      armed_ = false;
      QTimer::singleShot(0, this, [this] {
        WaitForDisplay();
        if (done_) done_();
      });
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<bool(QWidget*)> watched_;
  bool armed_ = false;
  std::function<void()> done_;
};

// The resident memory of this process now, in MB (Linux only; 0 elsewhere).
inline double ResidentMB() {
#ifdef _WIN32
  return 0;
#else
  return StatusMB("VmRSS: %lf kB");
#endif
}

// Reports as soon as a key reaches the control (before anything of the program handles it):
// the benchmark sends keys through the X server until one does, so the time it measures ends
// when the window takes its first key.
class KeyWatch : public QObject {
 public:
  KeyWatch(QWidget* control, int fd) : control_(control), fd_(fd) {
    qApp->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress && watched == control_) ReportAndExit(fd_, "1");
    return QObject::eventFilter(watched, event);
  }

 private:
  QObject* control_;
  int fd_;
};

// Reports the resident memory once the program has gone idle after its first paint: nothing
// queued has run for a while (the event loop waited without work).
class IdleWatch : public QObject {
 public:
  IdleWatch(QWidget* window, int fd) : fd_(fd) {
    auto* paint = new PaintWatch(window);
    paint->Arm([this] {
      idle_.setSingleShot(true);
      idle_.setInterval(kQuietMs);
      connect(&idle_, &QTimer::timeout, this, [this] {
        ReportAndExit(fd_, std::to_string(ResidentMB()) + " " + std::to_string(PeakResidentMB()));
      });
      idle_.start();
      qApp->installEventFilter(this);
      // A program that never goes quiet has no such figure.
      QTimer::singleShot(kLongestMs, this, [] { _exit(7); });
    });
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Any event but the idle timer's own is work: the quiet starts again.
    if (event->type() != QEvent::Timer || watched != &idle_) idle_.start();
    return QObject::eventFilter(watched, event);
  }

 private:
  static constexpr int kQuietMs = 500;
  static constexpr int kLongestMs = 15000;
  QTimer idle_;
  int fd_;
};

// The usual child's report: the peak memory, as soon as the window is completely drawn.
inline void ReportFirstPaint(QWidget* window, int fd) {
  auto* watch = new PaintWatch(window);
  watch->Arm([fd] { ReportAndExit(fd, std::to_string(PeakResidentMB())); });
}

}  // namespace corvane_bench
