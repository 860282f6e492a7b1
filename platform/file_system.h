#pragma once

// Every file Corvane reads or writes whole goes through here: one reader of ordinary files
// (whole, or in parts from an opened file) and one writer, which replaces a file atomically,
// so that a crash or a failed write never leaves half a file behind.

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace corvane {

// True when path names an ordinary file. On Windows a folder, a hidden file and a system
// file do not count (the lookup of one exact path that the phonebook and service-file code
// rely on); elsewhere anything that is not a regular file does not count.
bool OrdinaryFileExists(const std::string& path);

// The size in bytes of the ordinary file path names; nullopt when there is none.
std::optional<std::uint64_t> OrdinaryFileSize(const std::string& path);

// No limit on the size of a file read whole.
inline constexpr std::uint64_t kAnyFileSize = std::numeric_limits<std::uint64_t>::max();

// An ordinary file opened for reading. Open opens it without waiting (a pipe named as the file
// does not hang the open) and refuses a folder, a device, a pipe and a file larger than limit:
// empty when open, otherwise the reason, for the user ("it is a folder").
class FileReader {
 public:
  FileReader() = default;
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;
  ~FileReader();

  std::string Open(const std::string& path, std::uint64_t limit = kAnyFileSize);
  bool IsOpen() const;
  // The size the file had when it was opened.
  std::uint64_t Size() const { return size_; }
  // Reads up to size bytes from where the last read ended: the number read, 0 at the end,
  // nullopt when the read failed.
  std::optional<std::size_t> Read(char* buffer, std::size_t size);
  // Reads up to size bytes from offset on, as Read does.
  std::optional<std::size_t> ReadAt(std::uint64_t offset, char* buffer, std::size_t size);
  void Close();

 private:
#ifdef _WIN32
  void* handle_ = nullptr;
#else
  int fd_ = -1;
#endif
  std::uint64_t size_ = 0;
};

// Reads the whole ordinary file at path into bytes, at most limit of them, opened as
// FileReader::Open does; bytes has room for spare more, so that much can be added without
// moving the file's bytes to a larger block. Empty when read, otherwise the reason, for the
// user ("it is a folder", "it does not exist").
std::string ReadOrdinaryFile(const std::string& path, std::uint64_t limit, std::string& bytes,
                             std::size_t spare = 0);

// Puts bytes in the place of the file at path: written to a temporary file in the same
// folder, made exclusively under a name of its own that nobody can foresee (never through a
// link planted there), flushed to disk and renamed over the file, with the file's
// permissions (POSIX) or attributes (Windows) kept. A symbolic link stays a link and the file
// it names is replaced; a link that names no file is refused. A missing file is created when
// its folder exists. Refused, with nothing written: a folder, a device, a pipe or anything
// else that is not an ordinary file, and a read-only file (POSIX: no write permission for
// anyone or for us). A failed step removes the temporary again. Empty when the bytes are in
// place, otherwise the reason, for the user ("it is a folder").
std::string ReplaceFileContents(const std::string& path, std::string_view bytes);

// The same with the bytes made while they are written: produce hands them to write in parts
// (write returns false once a write failed; the rest is then not written). The file is put
// in place only when produce returns; an exception from produce removes the temporary, leaves
// the file as it was and goes on to the caller.
using FileContentsProducer =
    std::function<void(const std::function<bool(std::string_view part)>& write)>;
std::string ReplaceFileContentsWith(const std::string& path, const FileContentsProducer& produce);

// A private file for data that a process sets aside and reads back itself, instead of
// holding it in memory: made exclusively under a name nobody can foresee in the system's
// temporary folder, readable and writable by its owner alone, and gone once closed, whatever
// ended the work (POSIX: its name is removed the moment it is made; Windows: it is deleted
// when its handle closes, a killed process's too).
class ScratchFile {
 public:
  ScratchFile() = default;
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;
  ~ScratchFile();

  // Empty when made, otherwise the reason, for the user.
  std::string Create();
  // Adds bytes at the end; false when the write failed (a full disk).
  bool Append(std::string_view bytes);
  // The bytes appended so far.
  std::uint64_t Size() const { return size_; }
  // Reads up to size bytes from offset on: the number read, nullopt when the read failed.
  std::optional<std::size_t> ReadAt(std::uint64_t offset, char* buffer, std::size_t size);

 private:
#ifdef _WIN32
  void* handle_ = nullptr;
#else
  int fd_ = -1;
#endif
  std::uint64_t size_ = 0;
};

// A file that cannot be read or written: what() says which and why, for the user.
class FileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// ReadOrdinaryFile, ReplaceFileContents and ReplaceFileContentsWith for callers that take a
// failure as an exception: FileError says "Cannot read PATH: REASON." or "Cannot write ...".
std::string ReadWholeFile(const std::string& path, std::uint64_t limit);
void WriteWholeFile(const std::string& path, std::string_view bytes);
void WriteWholeFileWith(const std::string& path, const FileContentsProducer& produce);

// Hands the file's current bytes (empty for a missing file) to edit and puts what it returns
// in the file's place as ReplaceFileContents does. False, with the file untouched, when edit
// returns nullopt or ReplaceFileContents would refuse the file or fail. An edit that changes
// nothing writes nothing. Once the file is in place (or found unchanged), temporaries of this
// writer for it that a killed writer left behind are removed: only ordinary files of our own with
// exactly such a name, from ended processes.
bool EditFileAtomically(const std::string& path,
                        const std::function<std::optional<std::string>(std::string_view)>& edit);

// The same, with the edit made in the bytes as read instead of in a copy, so a big file is
// held once: edit returns true when it changed them, false when it did not (nothing is then
// written) and nullopt to refuse. spare is passed to ReadOrdinaryFile.
bool EditFileInPlace(const std::string& path, std::size_t spare,
                     const std::function<std::optional<bool>(std::string& bytes)>& edit);

}  // namespace corvane
