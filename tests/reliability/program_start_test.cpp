// The program itself, started under a virtual X server. With a settings store that is not a
// database it shows its message box, titled as every message box, and nothing else (neither
// the main window nor the first-run wizard that an empty store would bring), and the file
// stays byte for byte as it was, with nothing beside it. The message's text, which names
// the file, is the store's Problem(), checked with the store. With a store that another
// program keeps locked it waits where the user sees it, and starts once the lock is gone.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/settings_store.h"
#include "reliability/child_process.h"
#include "reliability/files.h"

namespace corvane::testing {
namespace {

using namespace std::chrono_literals;

bool Found(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// The windows titled "Corvane v1.1" in xwininfo -root -tree output, each as width and height.
std::vector<std::pair<int, int>> CorvaneWindows(const std::vector<std::string>& lines) {
  std::vector<std::pair<int, int>> windows;
  for (const std::string& line : lines) {
    // 0x200006 "Corvane v1.1": ("corvane" "corvane")  500x85+252+302  +252+302
    const std::size_t title = line.find("\"Corvane v1.1\":");
    if (title == std::string::npos) continue;
    int width = 0, height = 0;
    const std::size_t size = line.find(")  ", title);
    if (size == std::string::npos ||
        std::sscanf(line.c_str() + size + 3, "%dx%d", &width, &height) != 2) {
      ADD_FAILURE() << "cannot read " << line;
      continue;
    }
    windows.emplace_back(width, height);
  }
  return windows;
}

// Runs script under a virtual X server with the program as $1, for a home of its own; the
// lines it printed. before() prepares each start; while it runs, during(run) may talk to it.
// Xvfb picks a free display itself and tells it on a descriptor: xvfb-run -a, which looks
// for a free number first, gives two servers starting at once (the tests run in parallel)
// the same display, and the program of the one that lost cannot connect. The script starts
// once the server answers.
std::vector<std::string> RunUnderXvfb(const std::string& script, const TempFolder& home,
                                      const std::string& config,
                                      const std::function<void(ChildProcess&)>& during = {},
                                      const std::function<void()>& before = {}) {
  std::filesystem::create_directories(home.File("runtime"));
  std::filesystem::permissions(home.File("runtime"), std::filesystem::perms::owner_all);
  const std::string withServer =
      "Xvfb -displayfd 9 -screen 0 1024x768x24 -nolisten tcp -noreset 9>\"$HOME/display\" "
      "2>\"$HOME/xvfb.log\" & server=$!\n"
      "trap 'kill $server' EXIT\n"
      "for i in $(seq 1 600); do\n"
      "  [ \"$(wc -l <\"$HOME/display\")\" -ge 1 ] && break; sleep 0.1\n"
      "done\n"
      "export DISPLAY=:$(cat \"$HOME/display\")\n"
      "for i in $(seq 1 600); do xwininfo -root >/dev/null 2>&1 && break; sleep 0.1; done\n" +
      script;
  std::vector<std::string> lines;
  // A run whose server did not start, or whose program could not reach it, tells nothing
  // about the program: it is run once more. Under load the program of about one run in ten
  // of the suite on one CPU could not connect to a server that xwininfo reached.
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (before) before();
    ChildProcess run({"/bin/sh", "-c", withServer, "sh", CORVANE_PROGRAM},
                     {"HOME=" + home.Path(), "XDG_CONFIG_HOME=" + config,
                      "XDG_RUNTIME_DIR=" + home.File("runtime"), "WINEPREFIX=" + home.File("wine"),
                      "QT_QPA_PLATFORM=xcb"});
    if (during) during(run);
    run.Wait();
    lines = run.Lines();
    const auto holds = [&](const char* text) {
      return std::find_if(lines.begin(), lines.end(), [&](const std::string& line) {
               return line.find(text) != std::string::npos;
             }) != lines.end();
    };
    if (holds("Root window id") && !holds("could not connect to display")) break;
  }
  return lines;
}

void ExpectTools() {
  // ./dev installs them; a machine without them must not pass these tests unseen.
  for (const auto& [tool, package] :
       {std::pair{"Xvfb", "xvfb"}, {"xwininfo", "x11-utils"}, {"xdotool", "xdotool"}}) {
    if (!Found(tool)) FAIL() << tool << " is missing (Debian package " << package << ")";
  }
}

TEST(ProgramStart, WithAStoreThatIsNoDatabaseSaysSoAndLeavesTheFileAlone) {
  ASSERT_NO_FATAL_FAILURE(ExpectTools());
  TempFolder home;
  const std::string config = home.File("config");
  const std::string store = config + "/corvane/settings.sqlite3";
  std::filesystem::create_directories(config + "/corvane");
  std::string garbage(16384, '\0');
  std::mt19937 random(11);
  for (char& byte : garbage) byte = static_cast<char>(random());
  WriteBytes(store, garbage);

  // The windows on the screen once the program has shown its first one (at most a minute:
  // a loaded machine starts it slowly), and a moment later; the wizard's window title would
  // be its first page's caption.
  const std::string script =
      "\"$1\" & program=$!\n"
      "for i in $(seq 1 600); do\n"
      "  sleep 0.1\n"
      "  xwininfo -root -tree | grep -q '\"Corvane v1.1\"' && break\n"
      "done\n"
      "sleep 0.5\n"
      "xwininfo -root -tree\n"
      "kill $program; wait $program\n";
  const std::vector<std::string> lines = RunUnderXvfb(script, home, config);
  std::string windows;
  for (const std::string& line : lines) windows += line + "\n";
  ASSERT_NE(windows.find("Root window id"), std::string::npos) << "no virtual X server started";
  const std::vector<std::pair<int, int>> shown = CorvaneWindows(lines);
  ASSERT_EQ(shown.size(), 1u) << windows;
  // A message box, not the main window, which is far taller.
  EXPECT_LT(shown[0].second, 200) << windows;
  EXPECT_EQ(windows.find("Address Books"), std::string::npos) << windows;
  EXPECT_TRUE(ReadBytes(store) == garbage) << "the store file was changed";
  EXPECT_EQ(FolderEntries(config + "/corvane"), std::vector<std::string>{"settings.sqlite3"});
}

// Another program keeps the store locked as the program starts (SQLite's exclusive locking
// mode, which shuts readers out too). The program reads nothing past the lock: no main window
// and no first-run wizard while it waits, but after a second a notice of what it waits for;
// when the wait gives up, a message with Retry; and once the lock is gone, Retry starts the
// program on the store as it is.
TEST(ProgramStart, WithALockedStoreWaitsVisiblyAndStartsOnceTheLockIsGone) {
  ASSERT_NO_FATAL_FAILURE(ExpectTools());
  TempFolder home;
  const std::string config = home.File("config");
  const std::string store = config + "/corvane/settings.sqlite3";
  std::filesystem::create_directories(config + "/corvane");
  OpenSqliteSettingsStore(store)->WriteValue("NIMBRA", "Address Books\\Office", "Path",
                                             "/data/~phone.isd");
  // Taken before each start of the program (a run that could not reach its display is
  // run again).
  sqlite3* holder = nullptr;
  const auto lock = [&] {
    if (holder) return;
    ASSERT_EQ(sqlite3_open(store.c_str(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
  };

  // The main window is taller than this even in its smallest layout; the notice and the
  // message box are lower.
  constexpr int kMainWindowHeight = 150;
  // Snapshots of the screen: while the program waits (its first window, the notice), once it
  // has given up (the windows changed, and stayed so for a moment), and after Retry (Return
  // on the message box, whose default button it is) with the lock gone (a window as tall as
  // the main window). Each waits on what the screen shows, at most a minute, as a loaded
  // machine starts and draws the program slowly; a snapshot taken when the wait ran out
  // shows the fault.
  const std::string script =
      "\"$1\" & program=$!\n"
      "shown() { xwininfo -root -tree | grep '\"Corvane v1.1\":'; }\n"
      "for i in $(seq 1 600); do sleep 0.1; [ -n \"$(shown)\" ] && break; done\n"
      "notice=$(shown)\n"
      "echo '--- waiting'; xwininfo -root -tree\n"
      "last=$notice; same=0\n"
      "for i in $(seq 1 600); do\n"
      "  sleep 0.1; now=$(shown)\n"
      "  if [ \"$now\" != \"$last\" ]; then same=0; last=$now; else same=$((same + 1)); fi\n"
      "  [ \"$now\" != \"$notice\" ] && [ $same -ge 5 ] && break\n"
      "done\n"
      "echo '--- given up'; xwininfo -root -tree\n"
      "read released\n"
      "box=$(xdotool search --name '^Corvane v1.1$' | head -n 1)\n"
      "xdotool windowfocus --sync \"$box\" key Return\n"
      "for i in $(seq 1 600); do\n"
      "  sleep 0.1\n"
      "  shown | sed 's/.*)  *[0-9]*x//' | awk '$1 + 0 >= " +
      std::to_string(kMainWindowHeight) +
      " { found = 1 } END { exit !found }' && break\n"
      "done\n"
      "echo '--- retried'; xwininfo -root -tree\n"
      "kill $program; wait $program\n";
  const std::vector<std::string> lines = RunUnderXvfb(
      script, home, config,
      [&](ChildProcess& run) {
        run.WaitForLine("--- given up", 120s);
        // Let the snapshot come through, then let the other program go.
        run.Pump(1s);
        sqlite3_close(holder);
        holder = nullptr;
        run.CloseInput();
      },
      lock);
  sqlite3_close(holder);

  std::map<std::string, std::vector<std::string>> snapshots;
  std::string current, all;
  for (const std::string& line : lines) {
    all += line + "\n";
    if (line.rfind("--- ", 0) == 0) {
      current = line.substr(4);
    } else {
      snapshots[current].push_back(line);
    }
  }
  ASSERT_NE(all.find("Root window id"), std::string::npos) << "no virtual X server started";
  const auto waiting = CorvaneWindows(snapshots["waiting"]);
  const auto givenUp = CorvaneWindows(snapshots["given up"]);
  const auto retried = CorvaneWindows(snapshots["retried"]);
  // Only low windows (the notice, then the message box) until Retry; then the main window.
  ASSERT_EQ(waiting.size(), 1u) << all;
  EXPECT_LT(waiting[0].second, kMainWindowHeight) << all;
  ASSERT_EQ(givenUp.size(), 1u) << all;
  EXPECT_LT(givenUp[0].second, kMainWindowHeight) << all;
  EXPECT_NE(givenUp[0], waiting[0]) << "the notice stayed instead of the message\n" << all;
  ASSERT_EQ(retried.size(), 1u) << all;
  EXPECT_GE(retried[0].second, kMainWindowHeight) << "no main window after Retry\n" << all;
  EXPECT_EQ(
      OpenSqliteSettingsStore(store)->ReadValue("NIMBRA", "Address Books\\Office", "Path", ""),
      "/data/~phone.isd");
}

}  // namespace
}  // namespace corvane::testing
