// The program itself, started under a virtual X server with a settings store that is not a
// database: it shows its message box, titled as every message box, and nothing else (neither
// the main window nor the first-run wizard that an empty store would bring), and the file
// stays byte for byte as it was, with nothing beside it. The message's text, which names
// the file, is the store's Problem(), checked with the store.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "reliability/child_process.h"
#include "reliability/files.h"

namespace corvane::testing {
namespace {

using namespace std::chrono_literals;

bool Found(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

TEST(ProgramStart, WithAStoreThatIsNoDatabaseSaysSoAndLeavesTheFileAlone) {
  // ./dev installs both; a machine without them must not pass this test unseen.
  for (const auto& [tool, package] : {std::pair{"xvfb-run", "xvfb"}, {"xwininfo", "x11-utils"}}) {
    if (!Found(tool)) FAIL() << tool << " is missing (Debian package " << package << ")";
  }
  TempFolder home;
  const std::string config = home.File("config");
  const std::string store = config + "/corvane/settings.sqlite3";
  std::filesystem::create_directories(config + "/corvane");
  std::string garbage(16384, '\0');
  std::mt19937 random(11);
  for (char& byte : garbage) byte = static_cast<char>(random());
  WriteBytes(store, garbage);
  std::filesystem::create_directories(home.File("runtime"));
  std::filesystem::permissions(home.File("runtime"), std::filesystem::perms::owner_all);

  // The windows on the screen once the program has had time to show its first one; the
  // wizard's window title would be its first page's caption.
  const std::string script =
      "\"$1\" & program=$!\n"
      "for i in $(seq 1 100); do\n"
      "  sleep 0.1\n"
      "  xwininfo -root -tree | grep -q '\"Corvane v1.1\"' && break\n"
      "done\n"
      "sleep 0.5\n"
      "xwininfo -root -tree\n"
      "kill $program; wait $program\n";
  std::vector<std::string> lines;
  // xvfb-run -a can pick the same display as another virtual server starting at that
  // moment; that server then fails to start, and another try gets the next display.
  for (int attempt = 0; attempt < 3; ++attempt) {
    ChildProcess run({"/usr/bin/env", "xvfb-run", "-a", "-s", "-screen 0 1024x768x24", "sh", "-c",
                      script, "sh", CORVANE_PROGRAM},
                     {"HOME=" + home.Path(), "XDG_CONFIG_HOME=" + config,
                      "XDG_RUNTIME_DIR=" + home.File("runtime"), "WINEPREFIX=" + home.File("wine"),
                      "QT_QPA_PLATFORM=xcb"});
    run.Wait();
    lines = run.Lines();
    if (std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
          return line.find("Root window id") != std::string::npos;
        }) != lines.end()) {
      break;
    }
  }
  std::string windows;
  int shown = 0;
  for (const std::string& line : lines) {
    windows += line + "\n";
    // 0x200006 "Corvane v1.1": ("corvane" "corvane")  500x85+252+302  +252+302
    const std::size_t title = line.find("\"Corvane v1.1\":");
    if (title == std::string::npos) continue;
    ++shown;
    int width = 0, height = 0;
    const std::size_t size = line.find(")  ", title);
    ASSERT_NE(size, std::string::npos) << line;
    ASSERT_EQ(std::sscanf(line.c_str() + size + 3, "%dx%d", &width, &height), 2) << line;
    // A message box, not the main window, which is far taller.
    EXPECT_LT(height, 200) << line;
  }
  ASSERT_NE(windows.find("Root window id"), std::string::npos) << "no virtual X server started";
  EXPECT_EQ(shown, 1) << windows;
  EXPECT_EQ(windows.find("Address Books"), std::string::npos) << windows;
  EXPECT_TRUE(ReadBytes(store) == garbage) << "the store file was changed";
  EXPECT_EQ(FolderEntries(config + "/corvane"), std::vector<std::string>{"settings.sqlite3"});
}

}  // namespace
}  // namespace corvane::testing
