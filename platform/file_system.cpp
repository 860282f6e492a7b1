/*
 * Answers from file-system metadata, without reading any content, whether a path names an ordinary
 * file and how many bytes it holds.
 */
#include "platform/file_system.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace corvane {

bool OrdinaryFileExists(const std::string& path) {
  if (path.empty()) return false;
#ifdef _WIN32
  // A wildcard in the name would make the lookup match other files.
  if (path.find_first_of("*?") != std::string::npos) return false;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(path.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  // Closed before the attributes are judged, so neither result leaves the search handle open.
  FindClose(search);
  const DWORD excluded = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  return (found.dwFileAttributes & excluded) == 0;
#else
  struct stat info {};
  // stat follows symbolic links, so a link counts as its target and a dangling one as no file.
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
#endif
}

std::optional<std::uint64_t> OrdinaryFileSize(const std::string& path) {
  if (path.empty()) return std::nullopt;
#ifdef _WIN32
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return std::nullopt;
  }
  // The high half is widened first because a 32-bit value cannot be shifted by 32; high 1 and low
  // 5 give 4294967301.
  return (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
#else
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return static_cast<std::uint64_t>(info.st_size);
#endif
}

}  // namespace corvane
