#include "desktop/process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <thread>

extern char** environ;

namespace corvane::desktop {

namespace {

// Exit statuses of children reaped by Running, for a later Running or Stop of the same pid.
// Never destroyed: the shared desktop stops its programs at exit, after other statics went.
std::map<pid_t, int>& Reaped() {
  static auto* reaped = new std::map<pid_t, int>;
  return *reaped;
}

// An entry in extra replaces the inherited one of the same name: with "HOME=/tmp/a" in extra, an
// inherited "HOME=/root" is left out and the new entry is appended.
std::vector<std::string> MergedEnvironment(const std::vector<std::string>& extra) {
  std::vector<std::string> merged;
  for (char** entry = environ; *entry; ++entry) {
    const std::string text = *entry;
    const std::string name = text.substr(0, text.find('='));
    bool replaced = false;
    for (const std::string& own : extra) {
      if (own.substr(0, own.find('=')) == name) replaced = true;
    }
    if (!replaced) merged.push_back(text);
  }
  merged.insert(merged.end(), extra.begin(), extra.end());
  return merged;
}

// The pointers lead into texts, which must outlive them unchanged; exec needs the closing null.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

pid_t Spawn(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
            const std::string& logFile, int keepFd) {
  std::vector<std::string> args = arguments;
  std::vector<std::string> env = MergedEnvironment(environment);
  std::vector<char*> argv = Pointers(args);
  std::vector<char*> envp = Pointers(env);
  const std::string log = logFile.empty() ? "/dev/null" : logFile;
  const pid_t parent = ::getpid();
  const pid_t child = ::fork();
  if (child != 0) return child;
  // The child: its own process group, so that stopping it stops what it starts as well.
  ::setpgid(0, 0);
  // Out of the terminal's process group, an interrupt of the tests would not reach the X
  // server and the window manager: they end with the tests' process however it ends (with
  // the thread that started them, strictly: the tests start them on their main thread).
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (::getppid() != parent) ::_exit(127);
  const int in = ::open("/dev/null", O_RDONLY);
  const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (in >= 0) ::dup2(in, 0);
  if (out >= 0) {
    ::dup2(out, 1);
    ::dup2(out, 2);
  }
  for (int fd = 3; fd < 1024; ++fd) {
    if (fd != keepFd) ::close(fd);
  }
  if (keepFd >= 0) ::fcntl(keepFd, F_SETFD, 0);
  ::execvpe(argv[0], argv.data(), envp.data());
  ::_exit(127);
}

std::pair<int, std::string> RunCapture(const std::vector<std::string>& arguments) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return {-1, std::string()};
  std::vector<std::string> args = arguments;
  std::vector<char*> argv = Pointers(args);
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(pipeFds[1], 1);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(pipeFds[1]);
  // Read to the end before waiting: a child blocked on a full pipe would never exit.
  std::string output;
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(pipeFds[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    output.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(pipeFds[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

bool Running(pid_t pid, int* status) {
  if (pid <= 0) return false;
  auto known = Reaped().find(pid);
  if (known != Reaped().end()) {
    if (status) *status = known->second;
    return false;
  }
  int raw = 0;
  const pid_t done = ::waitpid(pid, &raw, WNOHANG);
  if (done == 0) return true;
  // A signal death or a failed waitpid counts as ended, with status -1.
  const int exitStatus = done == pid && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  Reaped()[pid] = exitStatus;
  if (status) *status = exitStatus;
  return false;
}

void Stop(pid_t pid) {
  // The signals go to the group and to the pid itself, as a child just forked may not have made
  // its group yet.
  if (!Running(pid)) return;
  ::kill(-pid, SIGTERM);
  ::kill(pid, SIGTERM);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (Running(pid)) {
    // Past the deadline SIGKILL is repeated each round until Running has reaped the child.
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(-pid, SIGKILL);
      ::kill(pid, SIGKILL);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace corvane::desktop
