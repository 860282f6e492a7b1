#pragma once

// How the scripted modal seam reports a window that opened while no script was armed. The
// widget tests' main makes it a failure of the running test; elsewhere (the screenshot tour)
// it is said on standard error.

#include <cstdio>
#include <functional>
#include <string>

namespace corvane::testing {

inline std::function<void(const std::string&)>& UnexpectedModalReport() {
  static std::function<void(const std::string&)> report = [](const std::string& what) {
    std::fprintf(stderr, "%s\n", what.c_str());
  };
  return report;
}

}  // namespace corvane::testing
