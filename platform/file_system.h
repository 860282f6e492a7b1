#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace corvane {

// True when path names an ordinary file. On Windows a folder, a hidden file and a system
// file do not count (the lookup of one exact path that the phonebook and service-file code
// rely on); elsewhere anything that is not a regular file does not count.
bool OrdinaryFileExists(const std::string& path);

// The size in bytes of the ordinary file path names; nullopt when there is none.
std::optional<std::uint64_t> OrdinaryFileSize(const std::string& path);

}  // namespace corvane
