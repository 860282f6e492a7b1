#include "platform/file_system.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <random>
#include <string_view>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#endif

namespace corvane {
namespace {

std::string TooLarge(std::uint64_t limit) {
  return "it holds more than the " + std::to_string(limit / (1024 * 1024)) +
         " MB such a file may hold";
}

FileContentsProducer WholeBytes(std::string_view bytes) {
  return [bytes](const std::function<bool(std::string_view)>& write) { write(bytes); };
}

#ifdef _WIN32

constexpr const char* kSeparators = "\\/";

std::string FolderOf(const std::string& path) {
  const std::size_t cut = path.find_last_of(kSeparators);
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

std::string BaseNameOf(const std::string& path) {
  const std::size_t cut = path.find_last_of(kSeparators);
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

bool WriteAll(HANDLE file, std::string_view content) {
  while (!content.empty()) {
    const DWORD part =
        content.size() > 0x40000000u ? 0x40000000u : static_cast<DWORD>(content.size());
    DWORD written = 0;
    if (!WriteFile(file, content.data(), part, &written, nullptr) || written == 0) return false;
    content.remove_prefix(written);
  }
  return true;
}

#else

std::string FolderOf(const std::string& path) {
  const std::size_t cut = path.rfind('/');
  if (cut == std::string::npos) return std::string();
  return path.substr(0, cut + 1);
}

std::string BaseNameOf(const std::string& path) {
  const std::size_t cut = path.rfind('/');
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

bool WriteAll(int fd, std::string_view content) {
  while (!content.empty()) {
    const ssize_t written = ::write(fd, content.data(), content.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    content.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

#endif

// Temporaries are named "~NAME.corvane-ini.PID.N.tmp" beside the file NAME they replace: the
// mark says they are this writer's, and PID which process may still be writing one.
constexpr std::string_view kTemporaryMark = ".corvane-ini.";
constexpr std::string_view kTemporaryEnd = ".tmp";

unsigned long CurrentProcess() {
#ifdef _WIN32
  return GetCurrentProcessId();
#else
  return static_cast<unsigned long>(::getpid());
#endif
}

// The number in a temporary's name is drawn afresh for each one, so that nobody can plant
// a file (or a link) under the name the next write will use; the file is made exclusively
// anyway, and a name that exists is drawn again.
std::uint32_t DrawNameNumber() {
  static std::atomic<unsigned long long> mixed{std::random_device{}()};
  thread_local std::mt19937_64 draw(std::random_device{}() ^
                                    mixed.fetch_add(0x9E3779B97F4A7C15ull));
  return static_cast<std::uint32_t>(draw() >> 32);
}

std::string TemporaryName(const std::string& target) {
  const std::uint32_t number = DrawNameNumber();
  return FolderOf(target) + "~" + BaseNameOf(target) + std::string(kTemporaryMark) +
         std::to_string(CurrentProcess()) + "." + std::to_string(number) +
         std::string(kTemporaryEnd);
}

// Takes a run of at most limit decimal digits from the front of text.
std::optional<unsigned long> TakeNumber(std::string_view& text, std::size_t limit) {
  std::size_t length = 0;
  while (length < text.size() && text[length] >= '0' && text[length] <= '9') ++length;
  if (length == 0 || length > limit) return std::nullopt;
  unsigned long number = 0;
  for (std::size_t i = 0; i < length; ++i) number = number * 10 + (text[i] - '0');
  text.remove_prefix(length);
  return number;
}

// The process that made name, when name is exactly a temporary of this writer for a file
// called base; 0 for any other name.
unsigned long TemporaryOwner(std::string_view name, std::string_view base) {
  if (name.empty() || name.front() != '~') return 0;
  name.remove_prefix(1);
  if (name.substr(0, base.size()) != base) return 0;
  name.remove_prefix(base.size());
  if (name.substr(0, kTemporaryMark.size()) != kTemporaryMark) return 0;
  name.remove_prefix(kTemporaryMark.size());
  const std::optional<unsigned long> process = TakeNumber(name, 10);
  if (!process || *process == 0 || name.empty() || name.front() != '.') return 0;
  name.remove_prefix(1);
  if (!TakeNumber(name, 10) || name != kTemporaryEnd) return 0;
  return *process;
}

// False only when the process is known to be gone: a temporary of a running one may be in
// the middle of its write.
bool ProcessRunning(unsigned long process) {
#ifdef _WIN32
  HANDLE handle = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(process));
  if (!handle) return GetLastError() != ERROR_INVALID_PARAMETER;
  const bool running = WaitForSingleObject(handle, 0) == WAIT_TIMEOUT;
  CloseHandle(handle);
  return running;
#else
  if (process > static_cast<unsigned long>(INT_MAX)) return true;
  return ::kill(static_cast<pid_t>(process), 0) == 0 || errno != ESRCH;
#endif
}

// Removes what a writer killed before its rename left beside target: ordinary files with a
// temporary's name for target, made by a process that has ended. This process's own are
// left alone (another thread may be writing one), and so is anything else in the folder.
void RemoveLeftoverTemporaries(const std::string& target) {
  const std::string base = BaseNameOf(target);
  const std::string folder = FolderOf(target);
  const unsigned long self = CurrentProcess();
  const auto leftover = [&](std::string_view name) {
    const unsigned long owner = TemporaryOwner(name, base);
    return owner != 0 && owner != self && !ProcessRunning(owner);
  };
#ifdef _WIN32
  WIN32_FIND_DATAA found{};
  const std::string pattern =
      folder + "~" + base + std::string(kTemporaryMark) + "*" + std::string(kTemporaryEnd);
  HANDLE search = FindFirstFileA(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    // The pattern also meets short names and longer endings; the name itself is checked.
    if (found.dwFileAttributes &
        (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_READONLY)) {
      continue;
    }
    if (leftover(found.cFileName)) DeleteFileA((folder + found.cFileName).c_str());
  } while (FindNextFileA(search, &found));
  FindClose(search);
#else
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return;
  const int dirFd = ::dirfd(dir);
  while (const dirent* entry = ::readdir(dir)) {
    if (!leftover(entry->d_name)) continue;
    // Never through a link, never a file with another name as well, never someone else's.
    struct stat info {};
    if (::fstatat(dirFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(info.st_mode) || info.st_nlink != 1 || info.st_uid != ::geteuid()) continue;
    (void)::unlinkat(dirFd, entry->d_name, 0);
  }
  ::closedir(dir);
#endif
}

}  // namespace

#ifdef _WIN32

FileReader::~FileReader() { Close(); }

bool FileReader::IsOpen() const { return handle_ != nullptr; }

void FileReader::Close() {
  if (handle_) CloseHandle(static_cast<HANDLE>(handle_));
  handle_ = nullptr;
  size_ = 0;
}

std::string FileReader::Open(const std::string& path, std::uint64_t limit) {
  Close();
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? "it does not exist"
                                                                          : "it cannot be read";
  }
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return "it is a folder";
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "it cannot be opened";
  LARGE_INTEGER size{};
  std::string problem;
  if (GetFileType(file) != FILE_TYPE_DISK) {
    problem = "it is not an ordinary file (a device, a pipe or the like)";
  } else if (!GetFileSizeEx(file, &size)) {
    problem = "it cannot be read";
  } else if (static_cast<std::uint64_t>(size.QuadPart) > limit) {
    problem = TooLarge(limit);
  }
  if (!problem.empty()) {
    CloseHandle(file);
    return problem;
  }
  handle_ = file;
  size_ = static_cast<std::uint64_t>(size.QuadPart);
  return {};
}

std::optional<std::size_t> FileReader::Read(char* buffer, std::size_t size) {
  DWORD got = 0;
  const DWORD part = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
  if (!handle_ || !ReadFile(static_cast<HANDLE>(handle_), buffer, part, &got, nullptr)) {
    return std::nullopt;
  }
  return got;
}

std::optional<std::size_t> FileReader::ReadAt(std::uint64_t offset, char* buffer,
                                              std::size_t size) {
  LARGE_INTEGER at{};
  at.QuadPart = static_cast<LONGLONG>(offset);
  if (!handle_ || offset > static_cast<std::uint64_t>(LLONG_MAX) ||
      !SetFilePointerEx(static_cast<HANDLE>(handle_), at, nullptr, FILE_BEGIN)) {
    return std::nullopt;
  }
  std::size_t have = 0;
  while (have < size) {
    const std::optional<std::size_t> got = Read(buffer + have, size - have);
    if (!got) return std::nullopt;
    if (*got == 0) break;
    have += *got;
  }
  return have;
}

namespace {

std::string ReadFailure() { return "it cannot be read"; }

// The file a write replaces, as found before the write.
struct Target {
  std::string path;
  bool exists = false;
  DWORD attributes = 0;
};

// Empty when path can be replaced, otherwise why not.
std::string CheckTarget(const std::string& path, Target& target) {
  target.path = path;
  if (path.empty()) return "no file is named";
  target.attributes = GetFileAttributesA(path.c_str());
  target.exists = target.attributes != INVALID_FILE_ATTRIBUTES;
  if (!target.exists) {
    const DWORD error = GetLastError();
    if (error == ERROR_PATH_NOT_FOUND) return "its folder does not exist";
    if (error != ERROR_FILE_NOT_FOUND) return "it cannot be reached";
    return {};
  }
  if (target.attributes & FILE_ATTRIBUTE_DIRECTORY) return "it is a folder";
  if (target.attributes & FILE_ATTRIBUTE_READONLY) return "the file is read-only";
  // A device (NUL, COM1, a pipe) answers to a name as a file does; only a file on a disk is
  // replaced.
  HANDLE file = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "it cannot be opened";
  const bool disk = GetFileType(file) == FILE_TYPE_DISK;
  CloseHandle(file);
  if (!disk) return "it is not an ordinary file (a device, a pipe or the like)";
  return {};
}

// Writes bytes to a new temporary beside the target and puts it in the target's place.
std::string PlaceBytes(const Target& target, const FileContentsProducer& produce) {
  const std::string& path = target.path;
  std::string temporary;
  HANDLE file = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
    temporary = TemporaryName(path);
    file = CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) {
      return "no file can be made in its folder";
    }
  }
  if (file == INVALID_HANDLE_VALUE) return "no file can be made in its folder";
  bool wrote = true;
  try {
    produce([&](std::string_view part) { return wrote = wrote && WriteAll(file, part); });
  } catch (...) {
    CloseHandle(file);
    DeleteFileA(temporary.c_str());
    throw;
  }
  const bool written = wrote && FlushFileBuffers(file);
  CloseHandle(file);
  bool placed = false;
  if (written) {
    // A rename over the file, as on POSIX, and the old file's attributes set on the new one.
    // (ReplaceFileA would keep them itself, but under Wine a ReplaceFileA that fails leaves a
    // file of its own beside the target.) The new file has the folder's inherited security.
    placed = MoveFileExA(temporary.c_str(), path.c_str(),
                         MOVEFILE_WRITE_THROUGH | (target.exists ? MOVEFILE_REPLACE_EXISTING : 0));
    if (placed && target.exists && GetFileAttributesA(path.c_str()) != target.attributes) {
      SetFileAttributesA(path.c_str(), target.attributes);
    }
  }
  if (!placed) {
    DeleteFileA(temporary.c_str());
    return written ? "the new file could not take the old one's place"
                   : "the write failed (is the disk full?)";
  }
  RemoveLeftoverTemporaries(path);
  return {};
}

}  // namespace

#else

namespace {

std::string SystemReason(int error) { return std::strerror(error); }

std::string ReadFailure() { return SystemReason(errno); }

}  // namespace

FileReader::~FileReader() { Close(); }

bool FileReader::IsOpen() const { return fd_ >= 0; }

void FileReader::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  size_ = 0;
}

std::string FileReader::Open(const std::string& path, std::uint64_t limit) {
  Close();
  // Non-blocking, so a FIFO given as the file does not hang the open or the read.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return errno == ENOENT ? "it does not exist" : SystemReason(errno);
  std::string problem;
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    problem = SystemReason(errno);
  } else if (S_ISDIR(info.st_mode)) {
    problem = "it is a folder";
  } else if (!S_ISREG(info.st_mode)) {
    problem = "it is not an ordinary file (a device, a pipe or the like)";
  } else if (static_cast<std::uint64_t>(info.st_size) > limit) {
    problem = TooLarge(limit);
  }
  if (!problem.empty()) {
    ::close(fd);
    return problem;
  }
  fd_ = fd;
  size_ = static_cast<std::uint64_t>(info.st_size);
  return {};
}

std::optional<std::size_t> FileReader::Read(char* buffer, std::size_t size) {
  if (fd_ < 0) return std::nullopt;
  for (;;) {
    const ssize_t got = ::read(fd_, buffer, size);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) return std::nullopt;
  }
}

std::optional<std::size_t> FileReader::ReadAt(std::uint64_t offset, char* buffer,
                                              std::size_t size) {
  if (fd_ < 0 || offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) {
    return std::nullopt;
  }
  std::size_t have = 0;
  while (have < size) {
    const ssize_t got = ::pread(fd_, buffer + have, size - have, static_cast<off_t>(offset + have));
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (got == 0) break;
    have += static_cast<std::size_t>(got);
  }
  return have;
}

namespace {

// The file a write replaces, as found before the write: the file a link names.
struct Target {
  std::string path;
  bool exists = false;
  struct stat info {};
};

// Empty when path can be replaced, otherwise why not.
std::string CheckTarget(const std::string& path, Target& target) {
  if (path.empty()) return "no file is named";
  struct stat link {};
  if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    // Followed to the file it names, which is then replaced in its own folder; a link that
    // names nothing is refused rather than replaced or followed to a file made anew.
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real) return "it is a link to a file that does not exist";
    target.path = real;
    std::free(real);
  } else {
    target.path = path;
  }
  target.exists = ::stat(target.path.c_str(), &target.info) == 0;
  if (!target.exists) {
    if (errno == ENOENT) {
      const std::string folder = FolderOf(target.path);
      struct stat folderInfo {};
      if (::stat(folder.empty() ? "." : folder.c_str(), &folderInfo) != 0 ||
          !S_ISDIR(folderInfo.st_mode)) {
        return "its folder does not exist";
      }
      return {};
    }
    return SystemReason(errno);
  }
  if (S_ISDIR(target.info.st_mode)) return "it is a folder";
  if (!S_ISREG(target.info.st_mode)) {
    return "it is not an ordinary file (a device, a pipe or the like)";
  }
  // A file nobody may write is read-only even for a user (root) whom the kernel would let
  // write it, as the Windows read-only attribute is for an administrator.
  if ((target.info.st_mode & 0222) == 0 || ::access(target.path.c_str(), W_OK) != 0) {
    return "the file is read-only";
  }
  return {};
}

// Writes bytes to a new temporary beside the target and renames it over the target.
std::string PlaceBytes(const Target& target, const FileContentsProducer& produce) {
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temporary = TemporaryName(target.path);
    // A new file gets the usual permissions through the umask; a replacement gets the old
    // file's below, so the temporary starts private. Never through a planted link.
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                target.exists ? 0600 : 0666);
    if (fd < 0 && errno != EEXIST) {
      return "no file can be made in its folder: " + SystemReason(errno);
    }
  }
  if (fd < 0) return "no file can be made in its folder";
  std::string problem;
  try {
    produce([&](std::string_view part) {
      if (problem.empty() && !WriteAll(fd, part)) {
        problem = "the write failed: " + SystemReason(errno);
      }
      return problem.empty();
    });
  } catch (...) {
    ::close(fd);
    ::unlink(temporary.c_str());
    throw;
  }
  if (problem.empty() && target.exists) {
    const struct stat& info = target.info;
    // Ownership first: changing it may clear set-id bits that the mode then restores. Only a
    // privileged user can give the file away, so a refusal here is not a failure.
    if (info.st_uid != ::geteuid() || info.st_gid != ::getegid()) {
      (void)::fchown(fd, info.st_uid, info.st_gid);
    }
    if (::fchmod(fd, info.st_mode & 07777) != 0) {
      problem = "its permissions cannot be kept: " + SystemReason(errno);
    }
  }
  if (problem.empty() && ::fsync(fd) != 0) problem = "the write failed: " + SystemReason(errno);
  if (::close(fd) != 0 && problem.empty()) problem = "the write failed: " + SystemReason(errno);
  if (problem.empty() && ::rename(temporary.c_str(), target.path.c_str()) != 0) {
    problem = "the new file could not take the old one's place: " + SystemReason(errno);
  }
  if (!problem.empty()) {
    ::unlink(temporary.c_str());
    return problem;
  }
  // The rename itself lasts only once the folder is on disk.
  const std::string folder = FolderOf(target.path);
  const int dirFd =
      ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_CLOEXEC | O_DIRECTORY);
  if (dirFd >= 0) {
    (void)::fsync(dirFd);
    ::close(dirFd);
  }
  RemoveLeftoverTemporaries(target.path);
  return {};
}

}  // namespace

#endif

bool EditFileInPlace(const std::string& path, std::size_t spare,
                     const std::function<std::optional<bool>(std::string& bytes)>& edit) {
  Target target;
  if (!CheckTarget(path, target).empty()) return false;
  std::string edited;
  if (target.exists && !ReadOrdinaryFile(target.path, kAnyFileSize, edited, spare).empty()) {
    return false;
  }
  const std::optional<bool> changed = edit(edited);
  if (!changed) return false;
  if (target.exists && !*changed) {
    RemoveLeftoverTemporaries(target.path);
    return true;
  }
  return PlaceBytes(target, WholeBytes(edited)).empty();
}

std::string ReadOrdinaryFile(const std::string& path, std::uint64_t limit, std::string& bytes,
                             std::size_t spare) {
  bytes.clear();
  FileReader reader;
  if (std::string problem = reader.Open(path, limit); !problem.empty()) return problem;
  if (reader.Size() > std::numeric_limits<std::size_t>::max() / 2) return TooLarge(limit);
  // One byte more than the size, so that a file that grew meanwhile is seen to.
  bytes.resize(static_cast<std::size_t>(reader.Size()) + std::max<std::size_t>(spare, 1));
  std::size_t have = 0;
  std::string problem;
  for (;;) {
    if (have == bytes.size()) {
      if (have > limit) {
        problem = TooLarge(limit);
        break;
      }
      std::uint64_t grown = static_cast<std::uint64_t>(bytes.size()) * 2;
      if (limit < grown) grown = limit + 1;
      bytes.resize(static_cast<std::size_t>(grown));
    }
    const std::optional<std::size_t> got = reader.Read(bytes.data() + have, bytes.size() - have);
    if (!got) {
      problem = ReadFailure();
      break;
    }
    if (*got == 0) break;
    have += *got;
  }
  if (problem.empty() && have > limit) problem = TooLarge(limit);
  bytes.resize(problem.empty() ? have : 0);
  return problem;
}

std::string ReplaceFileContentsWith(const std::string& path, const FileContentsProducer& produce) {
  Target target;
  std::string problem = CheckTarget(path, target);
  if (problem.empty()) problem = PlaceBytes(target, produce);
  return problem;
}

std::string ReplaceFileContents(const std::string& path, std::string_view bytes) {
  return ReplaceFileContentsWith(path, WholeBytes(bytes));
}

bool EditFileAtomically(const std::string& path,
                        const std::function<std::optional<std::string>(std::string_view)>& edit) {
  return EditFileInPlace(path, 0, [&](std::string& bytes) -> std::optional<bool> {
    std::optional<std::string> edited = edit(bytes);
    if (!edited) return std::nullopt;
    const bool changed = *edited != bytes;
    bytes = std::move(*edited);
    return changed;
  });
}

std::string ReadWholeFile(const std::string& path, std::uint64_t limit) {
  std::string bytes;
  if (const std::string problem = ReadOrdinaryFile(path, limit, bytes); !problem.empty()) {
    throw FileError("Cannot read " + path + ": " + problem + ".");
  }
  return bytes;
}

void WriteWholeFile(const std::string& path, std::string_view bytes) {
  WriteWholeFileWith(path, WholeBytes(bytes));
}

void WriteWholeFileWith(const std::string& path, const FileContentsProducer& produce) {
  if (const std::string problem = ReplaceFileContentsWith(path, produce); !problem.empty()) {
    throw FileError("Cannot write " + path + ": " + problem + ".");
  }
}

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

// Scratch files are named "corvane-scratch.PID.N.tmp", N drawn afresh for each one, so that
// nobody can plant a file or a link under the name; the file is made exclusively anyway, and
// a name that exists is drawn again.
namespace {

std::filesystem::path ScratchName(const std::filesystem::path& folder) {
  return folder / ("corvane-scratch." + std::to_string(CurrentProcess()) + "." +
                   std::to_string(DrawNameNumber()) + ".tmp");
}

}  // namespace

ScratchFile::~ScratchFile() {
#ifdef _WIN32
  if (handle_) CloseHandle(handle_);
#else
  if (fd_ >= 0) ::close(fd_);
#endif
}

std::string ScratchFile::Create() {
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
  if (error) return "there is no temporary folder";
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path name = ScratchName(folder);
#ifdef _WIN32
    // Nobody else may open it while it is in use, and the system deletes it with the last
    // handle; the user's temporary folder gives it the owner's access alone.
    HANDLE file =
        CreateFileW(name.wstring().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      handle_ = file;
      return {};
    }
    if (GetLastError() != ERROR_FILE_EXISTS) return "no file can be made in the temporary folder";
#else
    const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) {
      ::unlink(name.c_str());
      fd_ = fd;
      return {};
    }
    if (errno != EEXIST) {
      return "no file can be made in the temporary folder: " + SystemReason(errno);
    }
#endif
  }
  return "no file can be made in the temporary folder";
}

bool ScratchFile::Append(std::string_view bytes) {
#ifdef _WIN32
  if (!handle_) return false;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const std::uint64_t at = size_ + done;
    OVERLAPPED where{};
    where.Offset = static_cast<DWORD>(at);
    where.OffsetHigh = static_cast<DWORD>(at >> 32);
    const DWORD part = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
    DWORD wrote = 0;
    if (!WriteFile(handle_, bytes.data() + done, part, &wrote, &where) || wrote == 0) return false;
    done += wrote;
  }
#else
  if (fd_ < 0) return false;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote =
        ::pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(size_ + done));
    if (wrote < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (wrote == 0) return false;
    done += static_cast<std::size_t>(wrote);
  }
#endif
  size_ += bytes.size();
  return true;
}

std::optional<std::size_t> ScratchFile::ReadAt(std::uint64_t offset, char* buffer,
                                               std::size_t size) {
  std::size_t have = 0;
#ifdef _WIN32
  if (!handle_) return std::nullopt;
  while (have < size) {
    const std::uint64_t at = offset + have;
    OVERLAPPED where{};
    where.Offset = static_cast<DWORD>(at);
    where.OffsetHigh = static_cast<DWORD>(at >> 32);
    const DWORD part = static_cast<DWORD>(std::min<std::size_t>(size - have, 1u << 30));
    DWORD got = 0;
    if (!ReadFile(handle_, buffer + have, part, &got, &where)) {
      if (GetLastError() == ERROR_HANDLE_EOF) break;
      return std::nullopt;
    }
    if (got == 0) break;
    have += got;
  }
#else
  if (fd_ < 0) return std::nullopt;
  while (have < size) {
    const ssize_t got = ::pread(fd_, buffer + have, size - have, static_cast<off_t>(offset + have));
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (got == 0) break;
    have += static_cast<std::size_t>(got);
  }
#endif
  return have;
}

}  // namespace corvane
