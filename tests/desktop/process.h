#pragma once

// Starting the programs of the desktop tests: the X server, the window manager, Corvane and
// its settings tool.

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

namespace corvane::desktop {

struct Spawned {
  pid_t pid = -1;
};

// Starts arguments[0] (searched on PATH) with extra environment entries "NAME=value" and its
// standard output and errors appended to logFile (/dev/null when empty). keepFd, when not
// -1, stays open in the child under the same number.
pid_t Spawn(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
            const std::string& logFile, int keepFd = -1);

// Runs a program to its end; its exit status (-1 when it did not exit) and standard output.
std::pair<int, std::string> RunCapture(const std::vector<std::string>& arguments);

// Ends a started program: SIGTERM, then SIGKILL when it has not gone after a while.
void Stop(pid_t pid);
// True while pid has not exited; reaps it when it has, keeping its status in *status.
bool Running(pid_t pid, int* status = nullptr);

}  // namespace corvane::desktop
