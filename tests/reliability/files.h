#pragma once

// Files for the reliability tests: whole-file reads and writes, and a file or folder that
// this process cannot change, root included. The private folder and a folder's listing are
// support/temp_folder.h's.

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace corvane::testing {

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A file or folder made unchangeable until this object goes. The tests run as root, whom
// file modes do not stop, so it is the immutable attribute (chattr +i), which stops root
// too; for an ordinary user the write permissions are taken away instead. Make() gives
// nothing where neither works (a file system without the attribute, a container without
// the capability to set it).
class Unwritable {
 public:
  static std::unique_ptr<Unwritable> Make(const std::string& path) {
    if (SetImmutable(path, true)) return std::unique_ptr<Unwritable>(new Unwritable(path, true, 0));
    struct stat info {};
    if (geteuid() == 0 || stat(path.c_str(), &info) != 0) return nullptr;
    if (chmod(path.c_str(), info.st_mode & ~(S_IWUSR | S_IWGRP | S_IWOTH)) != 0) return nullptr;
    return std::unique_ptr<Unwritable>(new Unwritable(path, false, info.st_mode));
  }
  ~Unwritable() {
    if (immutable_) {
      SetImmutable(path_, false);
    } else {
      chmod(path_.c_str(), mode_);
    }
  }
  Unwritable(const Unwritable&) = delete;
  Unwritable& operator=(const Unwritable&) = delete;

  // Why Make() may give nothing here, for a skipped test's message.
  static constexpr const char* kUnavailable =
      "running as root on a file system or in a container without the immutable attribute: "
      "nothing here can stop root from writing";

 private:
  Unwritable(std::string path, bool immutable, mode_t mode)
      : path_(std::move(path)), immutable_(immutable), mode_(mode) {}

  static bool SetImmutable(const std::string& path, bool on) {
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
      flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
      done = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    close(fd);
    return done;
  }

  std::string path_;
  bool immutable_;
  mode_t mode_;
};

}  // namespace corvane::testing
