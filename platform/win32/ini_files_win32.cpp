// The Windows profile routines themselves.

#include <windows.h>

#include <algorithm>
#include <vector>

#include "platform/ini_files.h"
#include "platform/ini_text.h"

namespace corvane {
namespace {

class Win32Ini : public IniFiles {
 public:
  std::string ReadString(const std::string& file, const std::string& section,
                         const std::string& key, const std::string& defaultValue,
                         std::size_t bufferSize) const override {
    if (bufferSize == 0) return std::string();
    const DWORD size = static_cast<DWORD>(std::min<std::size_t>(bufferSize, 0x7fffffff));
    std::vector<char> buffer(size, ' ');
    GetPrivateProfileStringA(section.c_str(), key.c_str(), defaultValue.c_str(), buffer.data(),
                             size, file.c_str());
    // The routine ends the text with a zero inside the buffer; should a buffer come back
    // without one, it is cut to bufferSize - 1 characters like every other value.
    const auto zero = std::find(buffer.begin(), buffer.end(), '\0');
    return std::string(buffer.begin(), zero == buffer.end() ? buffer.end() - 1 : zero);
  }

  bool WriteString(const std::string& file, const std::string& section, const std::string& key,
                   const std::string& value) override {
    // The routine would write a line break into the file as it stands, adding lines that were
    // never asked for; the portable writer refuses those entries and so does this one.
    if (!IniEntryWritable(section, key, value)) return false;
    return WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), file.c_str()) !=
           FALSE;
  }
};

}  // namespace

std::unique_ptr<IniFiles> NativeIniFiles() { return std::make_unique<Win32Ini>(); }

}  // namespace corvane
