#pragma once

// One entry of an INI file at a time, with the Windows profile routines' behaviour. On
// Windows these are GetPrivateProfileStringA and WritePrivateProfileStringA themselves;
// elsewhere our own reader and writer that behave like them.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace corvane {

struct IniEntry {
  std::string section;
  std::string key;
  std::string value;
};

class IniFiles {
 public:
  virtual ~IniFiles() = default;
  // The value of key in section of file, or defaultValue when the file, section or key is
  // missing; cut to bufferSize - 1 characters, as the platform routine cuts it.
  virtual std::string ReadString(const std::string& file, const std::string& section,
                                 const std::string& key, const std::string& defaultValue,
                                 std::size_t bufferSize) const = 0;
  // Writes one entry; false when the file could not be written (it is then unchanged).
  virtual bool WriteString(const std::string& file, const std::string& section,
                           const std::string& key, const std::string& value) = 0;
  // Writes entries in their order, leaving the bytes that as many WriteString calls would;
  // how many of them were written, counted from the first (the rest are not). This one
  // makes those calls; the portable files edit the file once, all entries or none.
  virtual std::size_t WriteStrings(const std::string& file, const std::vector<IniEntry>& entries);
};

// The platform's own routines on Windows, the portable implementation elsewhere.
std::unique_ptr<IniFiles> NativeIniFiles();
// The portable implementation, on every platform (tests compare it with the Windows one).
std::unique_ptr<IniFiles> PortableIniFiles();

// The Windows system directory without a trailing backslash. Elsewhere the Windows programs
// that read the service file are Wine's 32-bit ones: $WINEPREFIX/drive_c/windows/system32,
// or syswow64 in a 64-bit prefix (the one that has it), with ~/.wine when WINEPREFIX is unset.
std::string SystemDirectory();

}  // namespace corvane
