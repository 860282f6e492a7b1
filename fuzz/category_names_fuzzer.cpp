// The category names reader on arbitrary file contents and record numbers.
//
// Input: two bytes of record number (little-endian, signed), one byte of faults to inject
// (bit 0: the file is missing, bit 1: it cannot be opened, bit 2: its read fails), then the
// bytes of the names file. Each input is read three ways that must agree: through an
// in-memory file with the faults, from a real file with Binary_Get, and all 24 records with
// ReadCategoryNames. The expected names come from the record rule alone: 50 bytes at
// record * 50, zero bytes past the end, trailing zero bytes stripped, then blanks at both
// ends; anything that fails gives the empty name.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "phonebook/category_names.h"

namespace {

constexpr std::size_t kRecord = 50;

[[noreturn]] void Fail(const char* what, int16_t record) {
  std::fprintf(stderr, "category names: %s (record %d)\n", what, record);
  std::abort();
}

std::string ExpectedName(std::string_view file, int64_t record) {
  if (record < 0) return {};
  std::string bytes(kRecord, '\0');
  const uint64_t offset = static_cast<uint64_t>(record) * kRecord;
  if (offset < file.size()) {
    const std::size_t n = std::min<std::size_t>(kRecord, file.size() - offset);
    std::memcpy(bytes.data(), file.data() + offset, n);
  }
  std::size_t end = bytes.size();
  while (end > 0 && bytes[end - 1] == '\0') --end;
  std::size_t begin = 0;
  while (begin < end && bytes[begin] == ' ') ++begin;
  while (end > begin && bytes[end - 1] == ' ') --end;
  return bytes.substr(begin, end - begin);
}

class MemoryFile : public corvane::RecordFile {
 public:
  MemoryFile(std::string_view bytes, bool failRead, int& openFiles)
      : bytes_(bytes), failRead_(failRead), openFiles_(openFiles) {
    ++openFiles_;
  }
  ~MemoryFile() override { --openFiles_; }
  std::optional<std::size_t> ReadAt(uint64_t offset, char* buffer, std::size_t size) override {
    if (failRead_) return std::nullopt;
    if (offset >= bytes_.size()) return 0;
    const std::size_t n = std::min<std::size_t>(size, bytes_.size() - offset);
    std::memcpy(buffer, bytes_.data() + offset, n);
    return n;
  }

 private:
  std::string_view bytes_;
  bool failRead_;
  int& openFiles_;
};

class MemoryAccess : public corvane::RecordFileAccess {
 public:
  MemoryAccess(std::string_view bytes, uint8_t faults) : bytes_(bytes), faults_(faults) {}
  bool IsOrdinaryFile(const std::string&) override { return (faults_ & 1) == 0; }
  std::unique_ptr<corvane::RecordFile> OpenForReading(const std::string&) override {
    if (faults_ & 1) Fail("a missing file was opened", -1);
    if (faults_ & 2) return nullptr;
    return std::make_unique<MemoryFile>(bytes_, (faults_ & 4) != 0, openFiles);
  }
  int openFiles = 0;

 private:
  std::string_view bytes_;
  uint8_t faults_;
};

// One folder for the run, holding the names file beside a phonebook that is never there.
const std::string& Folder() {
  static const std::string folder = [] {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/names-fuzz-XXXXXX";
    if (!mkdtemp(pattern.data())) std::abort();
    return pattern;
  }();
  return folder;
}

void RemoveFolder() {
  std::remove((Folder() + "/~phone.ist").c_str());
  rmdir(Folder().c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Folder();
  std::atexit(RemoveFolder);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const auto record = static_cast<int16_t>(static_cast<uint16_t>(data[0] | (data[1] << 8)));
  const uint8_t faults = data[2];
  const std::string_view file(reinterpret_cast<const char*>(data + 3), size - 3);

  const std::string expected = ExpectedName(file, record);
  MemoryAccess access(file, faults);
  const std::string fromMemory = corvane::Binary_Get("~phone.ist", record, access);
  if (access.openFiles != 0) Fail("the file was left open", record);
  if (fromMemory != ((faults & 7) ? std::string() : expected)) Fail("wrong name in memory", record);

  const std::string names = Folder() + "/~phone.ist";
  std::FILE* out = std::fopen(names.c_str(), "wb");
  if (!out) std::abort();
  if (!file.empty() && std::fwrite(file.data(), 1, file.size(), out) != file.size()) std::abort();
  std::fclose(out);
  if (corvane::Binary_Get(names, record) != expected) Fail("wrong name from the file", record);

  const auto all = corvane::ReadCategoryNames(Folder() + "/~phone.isd");
  for (std::size_t n = 0; n < all.size(); ++n) {
    if (all[n] != ExpectedName(file, static_cast<int64_t>(n))) {
      Fail("wrong name among the 24", static_cast<int16_t>(n));
    }
  }
  return 0;
}
