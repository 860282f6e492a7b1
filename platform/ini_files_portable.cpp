// Our own reader and writer with the Windows profile routines' behaviour, for every platform
// that lacks them (and, on Windows, for comparing against them).

#include <optional>

#include "platform/file_system.h"
#include "platform/ini_files.h"
#include "platform/ini_text.h"

namespace corvane {
namespace {

class PortableIni : public IniFiles {
 public:
  std::string ReadString(const std::string& file, const std::string& section,
                         const std::string& key, const std::string& defaultValue,
                         std::size_t bufferSize) const override {
    if (bufferSize == 0) return std::string();
    std::string text;
    std::optional<std::string_view> value;
    if (ReadOrdinaryFile(file, kAnyFileSize, text).empty())
      value = FindIniValue(text, section, key);
    const std::string_view result = value ? *value : IniReadDefault(defaultValue);
    return std::string(result.substr(0, bufferSize - 1));
  }

  bool WriteString(const std::string& file, const std::string& section, const std::string& key,
                   const std::string& value) override {
    if (!IniEntryWritable(section, key, value)) return false;
    return EditFileAtomically(file, [&](std::string_view current) {
      return IniTextWithEntry(current, section, key, value);
    });
  }

  // One read, one edit of the bytes as read and one rewrite, however many entries: a big
  // file is read, held and written once, not once per entry.
  std::size_t WriteStrings(const std::string& file, const std::vector<IniEntry>& entries) override {
    std::size_t added = 0;
    for (const IniEntry& entry : entries) {
      if (!IniEntryWritable(entry.section, entry.key, entry.value)) return 0;
      // An entry's line at most: its name, "=", its value, a line end and a new section's
      // header around it.
      added += 2 * entry.section.size() + entry.key.size() + entry.value.size() + 16;
    }
    const bool written = EditFileInPlace(file, added, [&](std::string& bytes) {
      std::optional<bool> changed = false;
      for (const IniEntry& entry : entries) {
        const std::optional<bool> edit =
            WriteIniEntry(bytes, entry.section, entry.key, entry.value);
        if (!edit) return std::optional<bool>();
        changed = *changed || *edit;
      }
      return changed;
    });
    return written ? entries.size() : 0;
  }
};

}  // namespace

std::size_t IniFiles::WriteStrings(const std::string& file, const std::vector<IniEntry>& entries) {
  std::size_t written = 0;
  for (const IniEntry& entry : entries) {
    if (!WriteString(file, entry.section, entry.key, entry.value)) break;
    ++written;
  }
  return written;
}

std::unique_ptr<IniFiles> PortableIniFiles() { return std::make_unique<PortableIni>(); }

#ifndef _WIN32
std::unique_ptr<IniFiles> NativeIniFiles() { return PortableIniFiles(); }
#endif

}  // namespace corvane
