#pragma once

// Small fixtures for the INI and service-file tests: the routines to run against, and files
// written and read byte for byte in a private folder (support/temp_folder.h).

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

#include "platform/ini_files.h"
#include "support/temp_folder.h"

namespace corvane::testing {

// The INI routines a test runs against: ours, and in the Windows build the system's too.
struct IniImplementation {
  const char* name;
  std::unique_ptr<IniFiles> (*make)();
};

inline std::vector<IniImplementation> IniImplementations() {
#ifdef _WIN32
  return {{"Windows", NativeIniFiles}, {"Portable", PortableIniFiles}};
#else
  return {{"Portable", PortableIniFiles}};
#endif
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(std::filesystem::path(path), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::optional<std::string> ReadBytes(const std::string& path) {
  std::ifstream in(std::filesystem::path(path), std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Makes bytes readable in a failure message.
inline std::string Visible(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c < 0x20 || c >= 0x7f) {
      const char* digits = "0123456789abcdef";
      out += "\\x";
      out += digits[c >> 4];
      out += digits[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

#ifdef _WIN32
inline std::vector<std::string> ZeroSeparated(const std::vector<char>& buffer, DWORD length) {
  std::vector<std::string> parts;
  std::string part;
  for (DWORD i = 0; i < length; ++i) {
    if (buffer[i] == '\0') {
      parts.push_back(part);
      part.clear();
    } else {
      part += buffer[i];
    }
  }
  return parts;
}

// Every section, key and value as the Windows routines read the file. Their listings leave
// out the entries before the first header (asked for by the empty section name here) and
// the entries without "=" (which have no value to compare).
inline std::string ParsedByWindows(const std::string& file) {
  std::vector<char> buffer(1 << 16);
  std::string parsed;
  const DWORD length = GetPrivateProfileSectionNamesA(
      buffer.data(), static_cast<DWORD>(buffer.size()), file.c_str());
  std::vector<std::string> sections = ZeroSeparated(buffer, length);
  sections.insert(sections.begin(), std::string());
  for (const std::string& section : sections) {
    parsed += "[" + section + "]\n";
    std::vector<char> keys(1 << 16);
    const DWORD length = GetPrivateProfileStringA(section.c_str(), nullptr, "", keys.data(),
                                                  static_cast<DWORD>(keys.size()), file.c_str());
    for (const std::string& key : ZeroSeparated(keys, length)) {
      char value[256];
      GetPrivateProfileStringA(section.c_str(), key.c_str(), "<none>", value, sizeof value,
                               file.c_str());
      parsed += key + "=" + value + "\n";
    }
  }
  return parsed;
}
#endif

}  // namespace corvane::testing
