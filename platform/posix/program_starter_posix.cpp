// Starts the mail control panel of the Windows programs that run here: Wine's, detached from
// Corvane so that it outlives it and never becomes a zombie.

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/ini_files.h"
#include "platform/program_starter.h"

namespace corvane {
namespace {

bool IsExecutableFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
         ::access(path.c_str(), X_OK) == 0;
}

// The PATH search of execvp, done before forking so the child need not allocate.
std::string FindOnPath(const std::string& name) {
  if (name.find('/') != std::string::npos) return IsExecutableFile(name) ? name : std::string();
  std::string path;
  if (const char* value = std::getenv("PATH")) {
    path = value;
  } else {
    const std::size_t size = ::confstr(_CS_PATH, nullptr, 0);
    if (size > 0) {
      path.assign(size, '\0');
      ::confstr(_CS_PATH, path.data(), size);
      path.resize(size - 1);
    }
  }
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = path.find(':', start);
    std::string folder = path.substr(start, end == std::string::npos ? end : end - start);
    if (folder.empty()) folder = ".";
    const std::string candidate = folder + "/" + name;
    if (IsExecutableFile(candidate)) return candidate;
    if (end == std::string::npos) return std::string();
    start = end + 1;
  }
}

bool ReadErrno(int fd, int& error) {
  std::size_t have = 0;
  char* bytes = reinterpret_cast<char*>(&error);
  while (have < sizeof error) {
    const ssize_t got = ::read(fd, bytes + have, sizeof error - have);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    have += static_cast<std::size_t>(got);
  }
  return have == sizeof error;
}

void WriteErrno(int fd, int error) {
  while (::write(fd, &error, sizeof error) < 0 && errno == EINTR) {
  }
}

// Runs argv[0], found on PATH, in a session of its own with standard input and output on
// /dev/null, as the grandchild of an intermediate process that exits at once: the program is
// reparented to init, which reaps it. Reports whether the program itself could be executed.
bool StartDetached(const std::vector<std::string>& arguments, std::string& error) {
  const std::string& name = arguments.front();
  const std::string program = FindOnPath(name);
  if (program.empty()) {
    error = name + " was not found on PATH.";
    return false;
  }
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  const long openMax = ::sysconf(_SC_OPEN_MAX);
  const int lastFd = openMax > 0 && openMax < 65536 ? static_cast<int>(openMax) - 1 : 65535;

  // Carries the errno of a failed fork or exec back; closed by a successful exec.
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) {
    error = std::string("The program could not be started: ") + std::strerror(errno);
    return false;
  }
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(report[0]);
    ::setsid();
    const pid_t grandchild = ::fork();
    if (grandchild < 0) {
      WriteErrno(report[1], errno);
      ::_exit(1);
    }
    if (grandchild > 0) ::_exit(0);
    const int null = ::open("/dev/null", O_RDWR);
    if (null >= 0) {
      for (int fd = 0; fd <= 2; ++fd) ::dup2(null, fd);
      if (null > 2) ::close(null);
    }
    // Nothing of Corvane's (its settings database, the toolkit's pipes) goes to the program.
#ifdef CLOSE_RANGE_CLOEXEC
    if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) != 0)
#endif
    {
      for (int fd = 3; fd <= lastFd; ++fd) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    ::sigaction(SIGPIPE, &standard, nullptr);
    ::execv(program.c_str(), argv.data());
    WriteErrno(report[1], errno);
    ::_exit(127);
  }
  ::close(report[1]);
  if (child < 0) {
    const int forkError = errno;
    ::close(report[0]);
    error = std::string("The program could not be started: ") + std::strerror(forkError);
    return false;
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  int startError = 0;
  const bool failed = ReadErrno(report[0], startError);
  ::close(report[0]);
  if (failed) {
    error = name + " could not be started: " + std::strerror(startError);
    return false;
  }
  return true;
}

class PosixProgramStarter : public ProgramStarter {
 public:
  bool StartMailControlPanel(std::string& error) override {
    // wine starts just as well for a control panel file the prefix does not have and then
    // shows nothing, so the panel counts as started only when its file is there.
    const std::string system = SystemDirectory();
    const std::string panel = system + "/mlcfg32.cpl";
    struct stat info {};
    if (::stat(panel.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
      error = panel + " does not exist.";
      return false;
    }
    // The panel is a 32-bit program's: in a 64-bit prefix the 32-bit control panel opens it,
    // whichever half of Wine the plain wine command starts.
    const char* control =
        system.ends_with("/syswow64") ? "C:\\windows\\syswow64\\control.exe" : "control";
    return StartDetached({"wine", control, "mlcfg32.cpl"}, error);
  }
};

}  // namespace

std::unique_ptr<ProgramStarter> NativeProgramStarter() {
  return std::make_unique<PosixProgramStarter>();
}

}  // namespace corvane
