// What a user waits for on a real display: a virtual X server of this benchmark's own, with
// Qt's xcb platform. Every measurement is a fresh process of one of the small programs
// beside this file, started from here (exec) and timed until it reports on a pipe.
//
//   startup_100        Corvane with 100 stored references, from exec to the main window
//                      completely drawn; anchor: the fair window (a QMainWindow with a menu
//                      bar, a list of the same names and the same faces and sizes); the bare
//                      window (an empty QMainWindow) is shown beside it for reference.
//   startup_100_rss    the peak resident memory of the same two programs at that moment.
//   startup_100_ready  Corvane with 100 stored references, from exec to the first key that
//                      reaches its reference list: keys are sent through XTest every few
//                      milliseconds from the exec on, so work the program does after its first
//                      paint counts when the window takes keys only after it; anchor: the fair
//                      window at Corvane's own height, activated, its list taking the key.
//   startup_100_idle_rss  the resident memory of the same two programs once they have gone
//                      idle after their first paint (half a second with nothing to do).
//   startup_100k       Corvane with 100,000 stored references (judged against startup_100).
//   browse_first_open  the phonebook file dialog's first opening from the editor, from the
//                      click on Browse to its first paint, Browse clicked as soon as the
//                      window and then the editor are drawn, with no pause for the program;
//                      anchor: its second opening in the same program.
//   apply_100k         a new reference applied in the editor with 100,000 references, from the
//                      click on Apply to the window completely drawn; anchor: the same with 100.
//   startup_windows_100  the Windows package's (x86) corvane.exe under Wine, in a 32-bit prefix
//                      of the benchmark's own with 100 references in its registry, from the exec
//                      of wine to the main window completely drawn; anchor: the Windows build's
//                      bare (x86) window under Wine. The package's portable zip is unpacked into
//                      the prefix and its stripped program runs from there; the bare window,
//                      stripped too, runs beside the package's own Qt and runtime. Neither knows
//                      of the benchmark: a watch plugin that Qt loads into both reports from
//                      inside (window_watch_plugin.cpp). They come from the windows preset's
//                      build (CORVANE_WINDOWS_BUILD: package/ from tools/package-windows, and
//                      bench/); ./dev bench makes them.
//   startup_windows_100_rss  the peak working set of the same two programs under Wine at that
//                      moment (no goal: reported only).
//   startup_windows_100_ready  the same corvane.exe from the exec of wine to the first key
//                      that reaches its reference list, keys sent through XTest as for
//                      startup_100_ready (every 10 ms: see Run); anchor: the same bare window at
//                      the size Corvane's main window has under Wine, in the middle of the screen
//                      as Corvane's is, and activated, the window taking the key.

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/interleaved.h"
#include "platform/settings_store.h"
#include "store/reference_store.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// The programs started, all written beside this one.
std::string Beside(const char* program) {
  return (fs::read_symlink("/proc/self/exe").parent_path() / program).string();
}

// ---- The display: one virtual X server for the whole run, as a user's desktop is.

class VirtualDisplay {
 public:
  static constexpr int kWidth = 1280;
  static constexpr int kHeight = 1024;

  VirtualDisplay() {
    int number[2];
    if (pipe(number) != 0) std::abort();
    const std::string fd = std::to_string(number[1]);
    const std::string screen = std::to_string(kWidth) + "x" + std::to_string(kHeight) + "x24";
    std::vector<std::string> arguments = {"Xvfb", "-displayfd", fd,    "-screen", "0",
                                          screen, "-nolisten",  "tcp", "-noreset"};
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawnp(&server_, "Xvfb", &actions, nullptr, argv.data(), environ) != 0) {
      std::fprintf(stderr, "startup_bench: Xvfb could not be started\n");
      std::exit(1);
    }
    posix_spawn_file_actions_destroy(&actions);
    close(number[1]);
    std::string display;
    char c;
    while (read(number[0], &c, 1) == 1 && c != '\n') display += c;
    close(number[0]);
    if (display.empty()) {
      std::fprintf(stderr, "startup_bench: Xvfb named no display\n");
      std::exit(1);
    }
    setenv("DISPLAY", (":" + display).c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    keyboard_ = XOpenDisplay(nullptr);
    int event = 0, error = 0, major = 0, minor = 0;
    if (!keyboard_ || !XTestQueryExtension(keyboard_, &event, &error, &major, &minor)) {
      std::fprintf(stderr, "startup_bench: no XTest on the virtual display\n");
      std::exit(1);
    }
    // The pointer off where the windows open: a key goes to the window that was given the
    // keyboard, not to the one under the pointer.
    PointerAside();
    down_ = XKeysymToKeycode(keyboard_, XK_Down);
  }

  // Wine leaves the keyboard of a window with a title bar to the window manager, and this
  // display has none: no Wine window is given the server's focus, which stays with the root
  // window (or PointerRoot), so a key goes to the window under the pointer. For a Windows
  // program the pointer rests in the middle of the screen, where Corvane's main window and the
  // anchor are centred; Wine then hands the key to the window it has activated.
  void PointerInTheMiddle() {
    XTestFakeMotionEvent(keyboard_, -1, kWidth / 2, kHeight / 2, CurrentTime);
    XSync(keyboard_, False);
  }
  void PointerAside() {
    XTestFakeMotionEvent(keyboard_, -1, kWidth - 1, kHeight - 1, CurrentTime);
    XSync(keyboard_, False);
  }

  // One press and release of Down, as a keyboard sends it.
  void PressKey() {
    XTestFakeKeyEvent(keyboard_, down_, True, CurrentTime);
    XTestFakeKeyEvent(keyboard_, down_, False, CurrentTime);
    XFlush(keyboard_);
  }
  ~VirtualDisplay() {
    if (keyboard_) XCloseDisplay(keyboard_);
    kill(server_, SIGTERM);
    waitpid(server_, nullptr, 0);
  }

 private:
  pid_t server_ = 0;
  Display* keyboard_ = nullptr;
  KeyCode down_ = 0;
};

// ---- The homes: stores of 100 and 100,000 references, a phonebook folder, a service file.

constexpr int kFew = 100;
constexpr int kMany = 100'000;

class BenchHome {
 public:
  BenchHome() {
    char folder[] = "/tmp/corvane-startup-bench-XXXXXX";
    if (!mkdtemp(folder)) std::abort();
    root_ = folder;
    fs::create_directories(root_ / "runtime");
    chmod((root_ / "runtime").c_str(), 0700);
    fs::create_directories(root_ / "wine/drive_c/windows/system32");
    std::ofstream(root_ / "wine/drive_c/windows/system32/mapisvc.inf") << "[Services]\r\n";
    // The folder the file dialog opens in: a phonebook among other files.
    const fs::path phonebooks = root_ / "phonebooks";
    fs::create_directories(phonebooks);
    for (const char* name : {"~phone.isd", "~phone.ist", "~phone.isx"})
      std::ofstream(phonebooks / name) << "x";
    for (int i = 0; i < 30; ++i)
      std::ofstream(phonebooks / ("letter " + std::to_string(i) + ".txt")) << "x";

    WriteStore(Store(kFew), kFew);
    WriteStore(Store(kMany), kMany);
    // The stores that Apply writes to, so that the start-up stores keep their size.
    CopyStore(Store(kFew), ApplyStore(kFew));
    CopyStore(Store(kMany), ApplyStore(kMany));

    setenv("XDG_RUNTIME_DIR", (root_ / "runtime").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
    setenv("WINEPREFIX", (root_ / "wine").c_str(), 1);
  }
  ~BenchHome() { fs::remove_all(root_); }

  const fs::path& Root() const { return root_; }

  std::string Store(int references) const {
    return (root_ / ("settings-" + std::to_string(references) + ".sqlite3")).string();
  }
  std::string ApplyStore(int references) const {
    return (root_ / ("apply-" + std::to_string(references) + ".sqlite3")).string();
  }

 private:
  void WriteStore(const std::string& path, int references) {
    std::unique_ptr<corvane::SettingsStore> store = corvane::OpenSqliteSettingsStore(path);
    corvane::ReferenceStore stored(*store);
    store->WriteGroup([&] {
      for (int i = 0; i < references; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Phonebook %03d", i);
        stored.WriteWizardReference(name, "/home/ann/phonebooks/~phone.isd", "0", "L, F");
      }
    });
    store->WriteValue(corvane::kApplication, corvane::kSettingsSection, "DefaultFolder",
                      (root_ / "phonebooks").string());
  }
  static void CopyStore(const std::string& from, const std::string& to) {
    // Closed stores have folded their log back in: the file alone is the store.
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
  }

  fs::path root_;
};

// ---- The Windows side: a Wine prefix of its own with 100 references in its registry, the
// package installed in it, and a Wine server kept running, so that no start pays for starting
// the server.

const fs::path kWindowsBuild = CORVANE_WINDOWS_BUILD;
const fs::path kWindowsAnchor = kWindowsBuild / "bench/anchor_bare_window.exe";
const fs::path kWindowsWatch = kWindowsBuild / "generic/corvane_window_watch.dll";

// The portable zip that tools/package-windows made last, or nothing.
fs::path WindowsPackage() {
  fs::path newest;
  std::error_code error;
  for (const fs::directory_entry& entry :
       fs::directory_iterator(kWindowsBuild / "package", error)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("corvane-", 0) != 0 || !name.ends_with("-windows-x86.zip")) continue;
    if (newest.empty() || fs::last_write_time(entry) > fs::last_write_time(newest)) {
      newest = entry.path();
    }
  }
  return newest;
}

bool WindowsProgramsBuilt() {
  return !WindowsPackage().empty() && fs::exists(kWindowsAnchor) && fs::exists(kWindowsWatch);
}

class WinePrefix {
 public:
  explicit WinePrefix(const fs::path& root) {
    for (char** entry = environ; *entry; ++entry) {
      const std::string text = *entry;
      if (text.rfind("WINEPREFIX=", 0) == 0 || text.rfind("WINEARCH=", 0) == 0 ||
          text.rfind("WINEDEBUG=", 0) == 0 || text.rfind("WINEDLLOVERRIDES=", 0) == 0) {
        continue;
      }
      entries_.push_back(text);
    }
    // A 32-bit prefix, as the tests have: the programs are x86 ones.
    entries_.push_back("WINEPREFIX=" + (root / "wineprefix").string());
    entries_.push_back("WINEARCH=win32");
    entries_.push_back("WINEDEBUG=-all");
    entries_.push_back("WINEDLLOVERRIDES=mscoree,mshtml=");
    // Qt's plugin folders and the generic plugins to load (Wine hands a WINEQT_ variable to
    // the program as QT_): the watch, in a folder of its own.
    entries_.push_back("WINEQT_PLUGIN_PATH=C:\\watch");
    for (std::string& entry : entries_) pointers_.push_back(entry.data());
    pointers_.push_back(nullptr);

    if (Wait({"wineboot", "-i"}) != 0) Fail("wineboot could not make a prefix");
    // The server that made the prefix leaves a few seconds after its last program, and every
    // start after such a pause would pay for a new server and the prefix's own programs. A
    // running server cannot be made to stay, and a missing prefix has none: the server is
    // started again, to stay, once the prefix is there and the first server has left.
    Wait({"wineserver", "-w"});
    if (Wait({"wineserver", "-p"}) != 0) Fail("the Wine server could not be started to stay");
    const fs::path file = root / "references.reg";
    WriteReferences(file);
    std::string windowsPath = "Z:" + file.string();
    for (char& c : windowsPath) c = c == '/' ? '\\' : c;
    if (Wait({"wine", "regedit", "/S", windowsPath}) != 0) Fail("regedit could not import");
    Install(root / "wineprefix/drive_c");
    KeepDesktop();
  }
  ~WinePrefix() {
    Wait({"wineserver", "-k"});
    if (keeper_ > 0) {
      close(keeperInput_);
      waitpid(keeper_, nullptr, 0);
    }
  }

  // The environment of a program run with the watch given (window_watch_plugin.cpp).
  std::vector<char*> Environment(const std::string& watch) {
    watch_ = "WINEQT_QPA_GENERIC_PLUGINS=corvanewatch:" + watch;
    std::vector<char*> environment = pointers_;
    environment.insert(environment.end() - 1, watch_.data());
    return environment;
  }

  const fs::path& Corvane() const { return corvane_; }
  const fs::path& BareWindow() const { return bareWindow_; }

 private:
  [[noreturn]] static void Fail(const char* what) {
    std::fprintf(stderr, "startup_bench: %s\n", what);
    std::exit(1);
  }
  // The references as the wizard writes them, in a registry file of Windows 95's form.
  static void WriteReferences(const fs::path& file) {
    std::ofstream out(file, std::ios::binary);
    out << "REGEDIT4\r\n\r\n";
    for (int i = 0; i < kFew; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "Phonebook %03d", i);
      out << "[HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings\\NIMBRA\\Address Books\\"
          << name << "]\r\n"
          << "\"DisplayName\"=\"" << name << "\"\r\n"
          << "\"Path\"=\"C:\\\\phonebooks\\\\~phone.isd\"\r\n"
          << "\"EmailField\"=\"0\"\r\n"
          << "\"EmailType\"=\"SMTP\"\r\n"
          << "\"DisplayNameFormat\"=\"L, F\"\r\n\r\n";
    }
  }
  // The package as a user installs the portable zip: unpacked into a folder of the prefix,
  // its program files as they ship. The bare window gets a folder of its own with the same
  // Qt and runtime files (links to the package's), and the watch plugin one of its own.
  void Install(const fs::path& drive) {
    const fs::path programs = drive / "portable";
    if (Wait({"python3", "-m", "zipfile", "-e", WindowsPackage().string(), programs.string()}) !=
        0) {
      Fail("the Windows package's zip could not be unpacked");
    }
    fs::path folder;
    for (const fs::directory_entry& entry : fs::directory_iterator(programs)) {
      if (entry.is_directory()) folder = entry.path();
    }
    corvane_ = folder / "corvane.exe";
    if (!fs::exists(corvane_)) Fail("the Windows package holds no corvane.exe");

    const fs::path anchor = drive / "anchor";
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
      const fs::path relative = fs::relative(entry.path(), folder);
      const std::string name = relative.filename().string();
      if (entry.is_directory()) continue;
      const bool qt = name.starts_with("Qt6") || name.starts_with("lib") ||
                      relative.parent_path() == "platforms" || relative.parent_path() == "styles";
      if (!qt || !name.ends_with(".dll")) continue;
      fs::create_directories(anchor / relative.parent_path());
      std::error_code error;
      fs::create_hard_link(entry.path(), anchor / relative, error);
      if (error) fs::copy_file(entry.path(), anchor / relative);
    }
    bareWindow_ = anchor / "anchor_bare_window.exe";
    fs::copy_file(kWindowsAnchor, bareWindow_);
    fs::create_directories(drive / "watch/generic");
    fs::copy_file(kWindowsWatch, drive / "watch/generic" / kWindowsWatch.filename());
  }

  // Wine's desktop (explorer.exe /desktop) leaves a second after the last program that used
  // it, and a start after such a pause pays for a new desktop (about 160 ms here), as the
  // interleaving happens to fall: an idle command interpreter, reading a pipe that only this
  // process holds, keeps the desktop for the whole run, as a user's desktop is there before
  // any program starts.
  void KeepDesktop() {
    int input[2];
    if (pipe(input) != 0) std::abort();
    fcntl(input[1], F_SETFD, FD_CLOEXEC);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::string wine = "wine", cmd = "cmd";
    char* argv[] = {wine.data(), cmd.data(), nullptr};
    const int spawned = posix_spawnp(&keeper_, "wine", &actions, nullptr, argv, pointers_.data());
    posix_spawn_file_actions_destroy(&actions);
    close(input[0]);
    keeperInput_ = input[1];
    if (spawned != 0) Fail("the command interpreter that keeps Wine's desktop did not start");
  }

  int Wait(std::vector<std::string> arguments) {
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int spawned =
        posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), pointers_.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::vector<std::string> entries_;
  std::vector<char*> pointers_;
  std::string watch_;
  pid_t keeper_ = 0;
  int keeperInput_ = -1;
  fs::path corvane_;
  fs::path bareWindow_;
};

struct Environment {
  VirtualDisplay display;
  BenchHome home;
  // Made only when the Windows build's programs are there to be measured.
  std::unique_ptr<WinePrefix> wine =
      WindowsProgramsBuilt() ? std::make_unique<WinePrefix>(home.Root()) : nullptr;
};

Environment& Env() {
  static Environment environment;
  return environment;
}

// ---- One measurement: a fresh process, timed from its exec to its report.

struct Report {
  double ms = 0;               // from the exec to the report
  std::vector<double> values;  // what the program reported
};

// An argument "FD" becomes the report pipe's descriptor. With onStdout the pipe is the
// program's standard output instead (for a Windows program under Wine, which inherits no
// other descriptor). With keysEveryMs, a key is sent through the X server that often until the
// report comes: kKeyEveryMs for Qt's xcb programs. Wine turns each key into messages through
// its server and falls behind a key every 2 ms (the first key the window could take then
// waits behind the others, for seconds); one every 10 ms it keeps up with, on a busy machine
// too.
constexpr int kKeyEveryMs = 2;
constexpr int kWineKeyEveryMs = 10;
// A program that has taken no key by then never will: the run fails instead of waiting.
constexpr int kKeysForMs = 60'000;

Report Run(const std::string& program, std::vector<std::string> arguments,
           char** environment = environ, int keysEveryMs = 0, bool onStdout = false) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) std::abort();
  fcntl(pipeFds[0], F_SETFD, FD_CLOEXEC);
  for (std::string& argument : arguments) {
    if (argument == "FD") argument = std::to_string(pipeFds[1]);
  }
  std::vector<char*> argv = {const_cast<char*>(program.c_str())};
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The programs' warnings would bury the figures; their exit status tells of failures.
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  if (onStdout) posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  pid_t child = 0;
  const auto began = std::chrono::steady_clock::now();
  const int spawned =
      posix_spawnp(&child, program.c_str(), &actions, nullptr, argv.data(), environment);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[1]);
  if (spawned != 0) {
    std::fprintf(stderr, "startup_bench: %s could not be started\n", program.c_str());
    std::abort();
  }
  if (keysEveryMs > 0) {
    pollfd report{pipeFds[0], POLLIN, 0};
    while (poll(&report, 1, keysEveryMs) == 0) {
      if (std::chrono::steady_clock::now() - began > std::chrono::milliseconds(kKeysForMs)) {
        std::fprintf(stderr, "startup_bench: %s took no key\n", program.c_str());
        kill(child, SIGKILL);
        std::abort();
      }
      Env().display.PressKey();
    }
  }
  std::string line;
  char c;
  while (read(pipeFds[0], &c, 1) == 1 && c != '\n') line += c;
  const auto ended = std::chrono::steady_clock::now();
  close(pipeFds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (line.empty() || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "startup_bench: %s failed (status %d)\n", program.c_str(), status);
    std::abort();
  }
  Report report;
  report.ms = std::chrono::duration<double, std::milli>(ended - began).count();
  std::istringstream values(line);
  for (double value; values >> value;) report.values.push_back(value);
  return report;
}

Report StartCorvane(const char* mode, const std::string& store) {
  return Run(Beside("corvane_start"), {mode, "FD", store});
}
Report StartFairWindow(int names, const char* mode = "start") {
  return Run(Beside("anchor_fair_window"), {"FD", std::to_string(names), mode}, environ,
             std::string(mode) == "ready" ? kKeyEveryMs : 0);
}
Report StartCorvaneForKeys(const std::string& store) {
  return Run(Beside("corvane_start"), {"ready", "FD", store}, environ, kKeyEveryMs);
}
Report StartBareWindow() { return Run(Beside("anchor_bare_window"), {"FD"}); }
// The watch plugin reports on the program's standard output (the pipe): the peak working set
// and the size of the program's main window.
Report StartUnderWine(const fs::path& program, std::vector<std::string> arguments,
                      const std::string& watch, bool keys = false) {
  arguments.insert(arguments.begin(), program.string());
  std::vector<char*> environment = Env().wine->Environment(watch);
  if (keys) Env().display.PointerInTheMiddle();
  Report report = Run("wine", arguments, environment.data(), keys ? kWineKeyEveryMs : 0, true);
  if (keys) Env().display.PointerAside();
  return report;
}
// The size of Corvane's main window under Wine, from its last start.
std::vector<std::string> windowsCorvaneSize;
Report StartWindowsCorvane() {
  Report report = StartUnderWine(Env().wine->Corvane(), {}, "paint=MainWindow");
  if (report.values.size() >= 3) {
    windowsCorvaneSize = {std::to_string(static_cast<int>(report.values[1])),
                          std::to_string(static_cast<int>(report.values[2]))};
  }
  return report;
}
Report StartWindowsBareWindow() {
  return StartUnderWine(Env().wine->BareWindow(), {}, "paint=BareWindow");
}
Report StartWindowsCorvaneForKeys() {
  return StartUnderWine(Env().wine->Corvane(), {}, "ready=ExistingABList", true);
}
Report StartWindowsBareWindowForKeys() {
  if (windowsCorvaneSize.size() != 2) std::abort();
  return StartUnderWine(Env().wine->BareWindow(), windowsCorvaneSize, "ready=BareWindow", true);
}

// Each repetition is one start; the file cache is warm from the start made first.
void Timed(benchmark::State& state, const std::function<Report()>& start) {
  Env();
  for (auto _ : state) {
    const Report report = start();
    state.SetIterationTime(report.ms / 1000);
  }
}
void Reported(benchmark::State& state, const std::function<Report()>& start, std::size_t value) {
  Env();
  for (auto _ : state) {
    const Report report = start();
    if (report.values.size() <= value) state.SkipWithError("the program reported too little");
    state.SetIterationTime(report.values.at(value) / 1000);
  }
}
void Memory(benchmark::State& state, const std::function<Report()>& start) {
  Env();
  double peak = 0;
  for (auto _ : state) peak = start().values.at(0);
  state.counters["value_MB"] = peak;
}

void Register(const char* name, std::function<void(benchmark::State&)> run) {
  benchmark::RegisterBenchmark(name, [run](benchmark::State& state) { run(state); })
      ->Iterations(1)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->Apply(corvane_bench::WithSpread);
}

}  // namespace

int main(int argc, char** argv) {
  const auto few = [] { return StartCorvane("start", Env().home.Store(kFew)); };
  const auto many = [] { return StartCorvane("start", Env().home.Store(kMany)); };
  const auto fair = [] { return StartFairWindow(kFew); };
  const auto ready = [] { return StartCorvaneForKeys(Env().home.Store(kFew)); };
  const auto fairReady = [] { return StartFairWindow(kFew, "ready"); };
  const auto idle = [] { return StartCorvane("idle", Env().home.Store(kFew)); };
  const auto fairIdle = [] { return StartFairWindow(kFew, "idle"); };
  const auto browse = [] { return StartCorvane("browse", Env().home.Store(kFew)); };
  const auto applyFew = [] { return StartCorvane("apply", Env().home.ApplyStore(kFew)); };
  const auto applyMany = [] { return StartCorvane("apply", Env().home.ApplyStore(kMany)); };

  Register("startup_100", [=](benchmark::State& s) { Timed(s, few); });
  Register("startup_100.anchor", [=](benchmark::State& s) { Timed(s, fair); });
  Register("startup_100.bare", [](benchmark::State& s) { Timed(s, StartBareWindow); });
  Register("startup_100k", [=](benchmark::State& s) { Timed(s, many); });
  Register("startup_100_rss", [=](benchmark::State& s) { Memory(s, few); });
  Register("startup_100_rss.anchor", [=](benchmark::State& s) { Memory(s, fair); });
  Register("startup_100_ready", [=](benchmark::State& s) { Timed(s, ready); });
  Register("startup_100_ready.anchor", [=](benchmark::State& s) { Timed(s, fairReady); });
  Register("startup_100_idle_rss", [=](benchmark::State& s) { Memory(s, idle); });
  Register("startup_100_idle_rss.anchor", [=](benchmark::State& s) { Memory(s, fairIdle); });
  Register("browse_first_open", [=](benchmark::State& s) { Reported(s, browse, 0); });
  Register("browse_first_open.anchor", [=](benchmark::State& s) { Reported(s, browse, 1); });
  Register("apply_100k", [=](benchmark::State& s) { Reported(s, applyMany, 0); });
  Register("apply_100k.anchor", [=](benchmark::State& s) { Reported(s, applyFew, 0); });

  if (WindowsProgramsBuilt()) {
    Register("startup_windows_100", [](benchmark::State& s) { Timed(s, StartWindowsCorvane); });
    Register("startup_windows_100.anchor",
             [](benchmark::State& s) { Timed(s, StartWindowsBareWindow); });
    Register("startup_windows_100_rss",
             [](benchmark::State& s) { Memory(s, StartWindowsCorvane); });
    Register("startup_windows_100_rss.anchor",
             [](benchmark::State& s) { Memory(s, StartWindowsBareWindow); });
    Register("startup_windows_100_ready",
             [](benchmark::State& s) { Timed(s, StartWindowsCorvaneForKeys); });
    Register("startup_windows_100_ready.anchor",
             [](benchmark::State& s) { Timed(s, StartWindowsBareWindowForKeys); });
  } else {
    std::fprintf(stderr,
                 "startup_bench: no Windows package in %s/package (tools/package-windows) "
                 "or no anchor and watch in %s/bench: startup_windows_100 is not measured\n",
                 CORVANE_WINDOWS_BUILD, CORVANE_WINDOWS_BUILD);
  }

  // Everything is made before the first measurement, and each program has started once.
  Env();
  few();
  many();
  fair();
  ready();
  fairReady();
  StartBareWindow();
  if (WindowsProgramsBuilt()) {
    // Corvane first: the anchor that takes keys has the size of Corvane's main window.
    StartWindowsCorvane();
    StartWindowsBareWindow();
    StartWindowsCorvaneForKeys();
    StartWindowsBareWindowForKeys();
  }
  return corvane_bench::RunInterleaved(argc, argv);
}
