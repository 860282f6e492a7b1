// Our own reader and writer with the Windows profile routines' behaviour, for every platform
// that lacks them (and, on Windows, for comparing against them).

#include <optional>

#include "platform/ini_file_io.h"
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
    const std::optional<std::string> text = ReadWholeFile(file);
    std::optional<std::string_view> value;
    if (text) value = FindIniValue(*text, section, key);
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
};

}  // namespace

std::unique_ptr<IniFiles> PortableIniFiles() { return std::make_unique<PortableIni>(); }

#ifndef _WIN32
std::unique_ptr<IniFiles> NativeIniFiles() { return PortableIniFiles(); }
#endif

}  // namespace corvane
