#pragma once

// Another process for a test: started with arguments, its standard output read line by line
// as it comes, its standard input held open until the test closes it, killed or waited for.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace corvane::testing {

class ChildProcess {
 public:
  explicit ChildProcess(const std::vector<std::string>& command,
                        const std::vector<std::string>& environment = {}) {
    int output[2], input[2];
    if (pipe(output) != 0 || pipe(input) != 0) std::abort();
    pid_ = fork();
    if (pid_ < 0) std::abort();
    if (pid_ == 0) {
      dup2(input[0], STDIN_FILENO);
      dup2(output[1], STDOUT_FILENO);
      close(input[0]);
      close(input[1]);
      close(output[0]);
      close(output[1]);
      for (const std::string& setting : environment) putenv(const_cast<char*>(setting.c_str()));
      std::vector<char*> argv;
      for (const std::string& arg : command) argv.push_back(const_cast<char*>(arg.c_str()));
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(input[0]);
    close(output[1]);
    input_ = input[1];
    output_ = output[0];
    fcntl(output_, F_SETFL, O_NONBLOCK);
  }
  ~ChildProcess() {
    if (pid_ > 0 && !waited_) {
      kill(pid_, SIGKILL);
      Wait();
    }
    CloseInput();
    close(output_);
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t Pid() const { return pid_; }

  // Reads what has come, waiting at most timeout for the first bytes; false once the output
  // has ended.
  bool Pump(std::chrono::milliseconds timeout) {
    pollfd ready{output_, POLLIN, 0};
    if (poll(&ready, 1, static_cast<int>(timeout.count())) <= 0) return !ended_;
    char buffer[65536];
    for (;;) {
      const ssize_t n = read(output_, buffer, sizeof buffer);
      if (n > 0) {
        pending_.append(buffer, static_cast<std::size_t>(n));
        bytesRead_ += static_cast<std::size_t>(n);
        continue;
      }
      if (n == 0) ended_ = true;
      break;
    }
    for (std::size_t end; (end = pending_.find('\n')) != std::string::npos;) {
      lines_.push_back(pending_.substr(0, end));
      pending_.erase(0, end + 1);
    }
    return !ended_;
  }
  // Reads until a line equal to line has come or timeout has passed.
  bool WaitForLine(const std::string& line, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (std::size_t seen = 0;;) {
      for (; seen < lines_.size(); ++seen) {
        if (lines_[seen] == line) return true;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0 || !Pump(left)) {
        for (; seen < lines_.size(); ++seen) {
          if (lines_[seen] == line) return true;
        }
        return false;
      }
    }
  }
  // Every line so far; a line the process had only begun to write is not one.
  const std::vector<std::string>& Lines() const { return lines_; }

  void CloseInput() {
    if (input_ >= 0) close(input_);
    input_ = -1;
  }
  void Kill() { kill(pid_, SIGKILL); }

  // Waits for the end, reading all output; the raw waitpid status.
  int Wait() {
    // Reading while waiting: a process blocked on a full pipe would never end.
    while (!waited_) {
      if (waitpid(pid_, &status_, WNOHANG) == pid_) {
        waited_ = true;
      } else if (!Pump(std::chrono::milliseconds(20))) {
        waited_ = waitpid(pid_, &status_, 0) == pid_;
      }
    }
    // What is still in the pipe; a process of its own that kept the pipe open does not
    // hold the test up for long.
    for (std::size_t before = ~std::size_t{0}; !ended_ && before != bytesRead_;) {
      before = bytesRead_;
      Pump(std::chrono::milliseconds(200));
    }
    return status_;
  }
  bool ExitedWith(int code) {
    const int status = Wait();
    return WIFEXITED(status) && WEXITSTATUS(status) == code;
  }

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  int status_ = 0;
  bool waited_ = false;
  bool ended_ = false;
  std::size_t bytesRead_ = 0;
  std::string pending_;
  std::vector<std::string> lines_;
};

}  // namespace corvane::testing
