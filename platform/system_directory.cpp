#include <string>

#include "platform/ini_files.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#endif

namespace corvane {

#ifdef _WIN32

std::string SystemDirectory() {
  // Asked with the size it needs, so a directory of any length fits. The size can change
  // between the two calls only in theory; the loop keeps it right anyway.
  std::string directory;
  UINT needed = GetSystemDirectoryA(nullptr, 0);
  while (needed > 0) {
    directory.assign(needed, '\0');
    const UINT length = GetSystemDirectoryA(directory.data(), needed);
    if (length == 0) return std::string();
    if (length < needed) {
      directory.resize(length);
      return directory;
    }
    needed = length;
  }
  return std::string();
}

#else

namespace {

std::string HomeDirectory() {
  const char* home = std::getenv("HOME");
  if (home && *home) return home;
  if (const passwd* entry = ::getpwuid(::geteuid())) {
    if (entry->pw_dir && *entry->pw_dir) return entry->pw_dir;
  }
  return std::string();
}

}  // namespace

std::string SystemDirectory() {
  // The Windows programs that read the service file here run under Wine, whose prefix
  // holds their system directory. They are 32-bit programs: in a 64-bit prefix what they
  // see as system32 is syswow64, which only a 64-bit prefix has.
  std::string prefix;
  const char* winePrefix = std::getenv("WINEPREFIX");
  if (winePrefix && *winePrefix) {
    prefix = winePrefix;
  } else {
    const std::string home = HomeDirectory();
    if (home.empty()) return std::string();
    prefix = home + "/.wine";
  }
  while (prefix.size() > 1 && prefix.back() == '/') prefix.pop_back();
  if (prefix == "/") prefix.clear();
  const std::string windows = prefix + "/drive_c/windows";
  struct stat wow64 {};
  if (::stat((windows + "/syswow64").c_str(), &wow64) == 0 && S_ISDIR(wow64.st_mode)) {
    return windows + "/syswow64";
  }
  return windows + "/system32";
}

#endif

}  // namespace corvane
