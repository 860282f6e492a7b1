#pragma once

// The contact manager's category names file "~phone.ist": records of 50 bytes, records 0 to
// 23 naming the categories. Read only; no error ever leaves these functions.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace corvane {

inline constexpr std::size_t kCategoryRecordSize = 50;
inline constexpr std::size_t kCategoryNameCount = 24;

// One open names file; closed when destroyed.
class RecordFile {
 public:
  virtual ~RecordFile() = default;
  // Reads up to size bytes from offset: the number of bytes read, fewer at the end of the
  // file; nothing when the read fails.
  virtual std::optional<std::size_t> ReadAt(uint64_t offset, char* buffer, std::size_t size) = 0;
};

// The file system as the names reader sees it; tests replace it to reach files that cannot
// be opened or read, which a test running with every permission cannot make.
class RecordFileAccess {
 public:
  virtual ~RecordFileAccess() = default;
  virtual bool IsOrdinaryFile(const std::string& path) = 0;
  // Read only, raw bytes; null when the file cannot be opened.
  virtual std::unique_ptr<RecordFile> OpenForReading(const std::string& path) = 0;
};

// OrdinaryFileExists and the C library's binary files.
RecordFileAccess& NativeRecordFileAccess();

// The name held in record tRecord (from 0) of fileName, cleaned of fill; empty when the file
// is missing, cannot be opened or read.
std::string Binary_Get(const std::string& fileName, int16_t tRecord);
std::string Binary_Get(const std::string& fileName, int16_t tRecord, RecordFileAccess& access);

// The names file beside a reference's phonebook: the path less its last 10 characters, then
// "~phone.ist"; empty for a path shorter than 10 characters.
std::string CategoryNamesFileFor(const std::string& phonebookPath);

// The 24 names for a reference's phonebook path, records 0 to 23 in order. Windows-1252
// bytes as stored. A path shorter than 10 characters gives 24 empty names, opening nothing.
std::array<std::string, kCategoryNameCount> ReadCategoryNames(const std::string& phonebookPath);
std::array<std::string, kCategoryNameCount> ReadCategoryNames(const std::string& phonebookPath,
                                                              RecordFileAccess& access);

}  // namespace corvane
