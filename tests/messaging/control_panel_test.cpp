#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#ifdef _WIN32
#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#endif

#include "platform/ini_test_files.h"
#include "platform/program_starter.h"

namespace corvane {
namespace {

#ifdef _WIN32

// Counts the processes named control.exe, in any letter case, in one snapshot of the process list.
// Without a snapshot the result is -1, which the caller cannot take for "none left".
int RunningControlPanels() {
  int count = 0;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return -1;
  PROCESSENTRY32 entry{};
  // Process32First fails unless dwSize holds the size of the structure.
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
    if (lstrcmpiA(entry.szExeFile, "control.exe") == 0) ++count;
  }
  CloseHandle(snapshot);
  return count;
}

TEST(ControlPanelTest, StartsTheRealCommand) {
  std::string error;
  EXPECT_TRUE(NativeProgramStarter()->StartMailControlPanel(error)) << error;
  // No mail control panel is installed here: the panel program gives up on its own and
  // must not be left running.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (RunningControlPanels() != 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(RunningControlPanels(), 0);
}

#else

using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

// What the stand-in for wine reports about how it was started.
struct Report {
  std::string arguments, input, output, errors, session, marker;
};

class ControlPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The optionals keep an unset variable apart from an empty one, and they hold copies because
    // setenv can invalidate what getenv returned.
    if (const char* path = std::getenv("PATH")) oldPath_ = path;
    if (const char* prefix = std::getenv("WINEPREFIX")) oldPrefix_ = prefix;
    ::setenv("PATH", bin_.Path().c_str(), 1);
    // A Wine prefix whose system directory has the mail control panel's file.
    ::setenv("WINEPREFIX", prefix_.Path().c_str(), 1);
    std::filesystem::create_directories(SystemFolder());
    WriteBytes(ControlPanelFile(), "");
  }
  void TearDown() override {
    Restore("PATH", oldPath_);
    Restore("WINEPREFIX", oldPrefix_);
  }
  static void Restore(const char* name, const std::optional<std::string>& value) {
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  std::string SystemFolder() const { return prefix_.File("drive_c/windows/system32"); }
  std::string ControlPanelFile() const { return SystemFolder() + "/mlcfg32.cpl"; }

  void InstallWine(const std::string& script, mode_t mode) {
    const std::string wine = bin_.File("wine");
    WriteBytes(wine, script);
    // chmod sets the exact mode, which the umask does not reduce.
    ASSERT_EQ(::chmod(wine.c_str(), mode), 0);
  }

  // A wine that writes its arguments, its standard streams, its session and what it sees
  // on the descriptor the test holds open.
  std::string RecordingWine(int heldFd) const {
    // $$ stays the script's own process id even inside $(...), so readlink looks at the script's
    // descriptors and not at the pipe of the substitution. The arguments are saved first because
    // set -- replaces them with the fields of stat, the sixth of which is the session id. The
    // report is renamed into place at the end, so a reader that sees the file sees all six lines.
    const std::string out = bin_.File("report");
    const std::string fd = "/proc/$$/fd/";
    // PATH holds only the test's folder; the script needs the usual tools.
    return "#!/bin/sh\n"
           "PATH=/usr/bin:/bin\n"
           "args=\"$*\"\n"
           "in=$(readlink " +
           fd + "0) out=$(readlink " + fd + "1) err=$(readlink " + fd +
           "2)\n"
           "held=$(readlink " +
           fd + std::to_string(heldFd) +
           " 2>/dev/null || echo closed)\n"
           "read -r stat < /proc/$$/stat; set -- $stat; session=$6\n"
           "printf '%s\\n' \"$args\" \"$in\" \"$out\" \"$err\" \"$session\" \"$held\" > " +
           out +
           ".part\n"
           "mv " +
           out + ".part " + out + "\n";
  }

  // Gives nullopt when no report appears within 10 seconds. The lines are read in the order in
  // which the script prints them.
  std::optional<Report> WaitForReport() const {
    const std::string file = bin_.File("report");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!std::filesystem::exists(file)) {
      if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::istringstream lines(ReadBytes(file).value_or(""));
    Report report;
    std::getline(lines, report.arguments);
    std::getline(lines, report.input);
    std::getline(lines, report.output);
    std::getline(lines, report.errors);
    std::getline(lines, report.session);
    std::getline(lines, report.marker);
    return report;
  }

  TempFolder bin_;
  TempFolder prefix_;
  std::optional<std::string> oldPath_;
  std::optional<std::string> oldPrefix_;
};

TEST_F(ControlPanelTest, StartsWineDetached) {
  const std::string marker = bin_.File("held");
  WriteBytes(marker, "");
  const int held = ::open(marker.c_str(), O_RDONLY);  // inheritable on purpose
  ASSERT_GE(held, 0);
  InstallWine(RecordingWine(held), 0755);

  std::string error;
  EXPECT_TRUE(NativeProgramStarter()->StartMailControlPanel(error)) << error;
  // The intermediate process is reaped before the call returns and the program is not our
  // child, so nothing is left to become a zombie.
  errno = 0;
  // With WNOHANG, 0 would mean a child that is still running and a positive number one that had
  // yet to be reaped; -1 with ECHILD means no child at all.
  EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);

  const std::optional<Report> report = WaitForReport();
  ::close(held);
  ASSERT_TRUE(report);
  EXPECT_EQ(report->arguments, "control mlcfg32.cpl");
  EXPECT_EQ(report->input, "/dev/null");
  EXPECT_EQ(report->output, "/dev/null");
  EXPECT_EQ(report->errors, "/dev/null");
  EXPECT_NE(report->session, std::to_string(::getsid(0)));
  // Compares with the marker's path rather than with "closed", since the shell may have opened a
  // file of its own under the same number.
  EXPECT_NE(report->marker, marker);
}

// The panel is a 32-bit program's; in a 64-bit prefix (one with syswow64) the 32-bit control
// panel opens it from there, and one in the 64-bit programs' system32 does not count.
TEST_F(ControlPanelTest, InA64BitPrefixThe32BitControlPanelOpensSyswow64s) {
  InstallWine(RecordingWine(0), 0755);
  const std::string wow64 = prefix_.File("drive_c/windows/syswow64");
  std::filesystem::create_directories(wow64);
  std::string error;
  EXPECT_FALSE(NativeProgramStarter()->StartMailControlPanel(error));
  EXPECT_NE(error.find(wow64 + "/mlcfg32.cpl"), std::string::npos) << error;
  EXPECT_FALSE(std::filesystem::exists(bin_.File("report"))) << "wine was started";

  WriteBytes(wow64 + "/mlcfg32.cpl", "");
  EXPECT_TRUE(NativeProgramStarter()->StartMailControlPanel(error)) << error;
  const std::optional<Report> report = WaitForReport();
  ASSERT_TRUE(report);
  EXPECT_EQ(report->arguments, "C:\\windows\\syswow64\\control.exe mlcfg32.cpl");
}

TEST_F(ControlPanelTest, WithoutTheControlPanelFileWineIsNotStarted) {
  InstallWine(RecordingWine(0), 0755);
  // SetUp made the file, so each round removes it first; the second puts a folder in its place,
  // which must count as no file.
  for (const bool folderInstead : {false, true}) {
    SCOPED_TRACE(folderInstead ? "a folder of that name" : "no file");
    std::filesystem::remove_all(ControlPanelFile());
    if (folderInstead) std::filesystem::create_directories(ControlPanelFile());
    std::string error;
    EXPECT_FALSE(NativeProgramStarter()->StartMailControlPanel(error));
    EXPECT_NE(error.find(ControlPanelFile()), std::string::npos) << error;
  }
  EXPECT_FALSE(std::filesystem::exists(bin_.File("report"))) << "wine was started";
}

struct FailureCase {
  const char* name;
  std::optional<std::string> script;  // no wine at all when unset
  mode_t mode;
};

class ControlPanelFailureTest : public ControlPanelTest,
                                public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ControlPanelFailureTest, ReportsWhyItCouldNotStart) {
  if (GetParam().script) InstallWine(*GetParam().script, GetParam().mode);
  std::string error;
  EXPECT_FALSE(NativeProgramStarter()->StartMailControlPanel(error));
  EXPECT_NE(error.find("wine"), std::string::npos) << error;
}

// The three cases are nothing named wine in the only PATH folder, a file without execute
// permission, and an executable file whose interpreter does not exist, which fails only at exec.
// The mode is not used when script is unset.
const FailureCase kFailureCases[] = {
    {"WineNotOnPath", std::nullopt, 0},
    {"WineNotExecutable", "#!/bin/sh\n", 0644},
    {"WineCannotBeExecuted", "#!/nonexistent/interpreter\n", 0755},
};

INSTANTIATE_TEST_SUITE_P(Cases, ControlPanelFailureTest, ::testing::ValuesIn(kFailureCases),
                         [](const ::testing::TestParamInfo<FailureCase>& info) {
                           return std::string(info.param.name);
                         });

#endif

}  // namespace
}  // namespace corvane
