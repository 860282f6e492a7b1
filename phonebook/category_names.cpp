#include "phonebook/category_names.h"

#include "platform/file_system.h"

namespace corvane {

namespace {

constexpr std::size_t kPhonebookFileNameLength = 10;  // "~phone.isd"
constexpr const char* kCategoryFileName = "~phone.ist";

class OpenedFile : public RecordFile {
 public:
  std::optional<std::size_t> ReadAt(uint64_t offset, char* buffer, std::size_t size) override {
    return file.ReadAt(offset, buffer, size);
  }
  FileReader file;
};

class NativeAccess : public RecordFileAccess {
 public:
  bool IsOrdinaryFile(const std::string& path) override { return OrdinaryFileExists(path); }
  std::unique_ptr<RecordFile> OpenForReading(const std::string& path) override {
    auto opened = std::make_unique<OpenedFile>();
    if (!opened->file.Open(path).empty()) return nullptr;
    return opened;
  }
};

}  // namespace

RecordFileAccess& NativeRecordFileAccess() {
  static NativeAccess access;
  return access;
}

std::string Binary_Get(const std::string& fileName, int16_t tRecord) {
  return Binary_Get(fileName, tRecord, NativeRecordFileAccess());
}

std::string Binary_Get(const std::string& fileName, int16_t tRecord, RecordFileAccess& access) {
  try {
    std::string buffer(kCategoryRecordSize, ' ');
    if (!access.IsOrdinaryFile(fileName)) return {};
    // Closed when it leaves scope, whatever the read did.
    const std::unique_ptr<RecordFile> file = access.OpenForReading(fileName);
    if (file && tRecord >= 0) {
      // Bytes past the end of the file stay zero bytes.
      std::string record(kCategoryRecordSize, '\0');
      if (file->ReadAt(static_cast<uint64_t>(tRecord) * kCategoryRecordSize, record.data(),
                       record.size())) {
        buffer = std::move(record);
      }
    }
    // Zero bytes are fill only where they end the record; blanks, at either end.
    while (!buffer.empty() && buffer.back() == '\0') buffer.pop_back();
    const std::size_t first = buffer.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return buffer.substr(first, buffer.find_last_not_of(' ') - first + 1);
  } catch (...) {
    return {};
  }
}

std::string CategoryNamesFileFor(const std::string& phonebookPath) {
  if (phonebookPath.size() < kPhonebookFileNameLength) return {};
  // The last 10 characters go whatever they are: the reference list already requires the
  // path to contain "~phone", and a name in capitals names the same file on Windows.
  return phonebookPath.substr(0, phonebookPath.size() - kPhonebookFileNameLength) +
         kCategoryFileName;
}

std::array<std::string, kCategoryNameCount> ReadCategoryNames(const std::string& phonebookPath) {
  return ReadCategoryNames(phonebookPath, NativeRecordFileAccess());
}

std::array<std::string, kCategoryNameCount> ReadCategoryNames(const std::string& phonebookPath,
                                                              RecordFileAccess& access) {
  std::array<std::string, kCategoryNameCount> names;
  // Too short to end in the data file's name: there is no folder to look in.
  if (phonebookPath.size() < kPhonebookFileNameLength) return names;
  const std::string fileName = CategoryNamesFileFor(phonebookPath);
  // Opened afresh for every record, so names changed by the contact manager show at once.
  for (std::size_t n = 0; n < kCategoryNameCount; ++n) {
    names[n] = Binary_Get(fileName, static_cast<int16_t>(n), access);
  }
  return names;
}

}  // namespace corvane
