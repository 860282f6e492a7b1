#pragma once

// Lists the address-book provider as a service in the messaging system's service file
// "mapisvc.inf" in the system directory, and reads or writes one entry of an INI file.

#include <cstdint>
#include <stdexcept>
#include <string>

#include "platform/ini_files.h"

namespace corvane {

// The service file could not be registered in; what() says why, for the user.
class ServiceFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Service files larger than this are never read or written: real ones hold a few kilobytes,
// and a file of gigabytes would hold the window for minutes.
inline constexpr std::uint64_t kServiceFileSizeLimit = 64ull * 1024 * 1024;

// One entry, cut to 80 characters; defaultValue when the file, section or key is missing.
std::string ReadIniValue(const IniFiles& ini, const std::string& file, const std::string& section,
                         const std::string& key, const std::string& defaultValue);
// One entry; a failure is not reported.
void WriteIniValue(IniFiles& ini, const std::string& file, const std::string& section,
                   const std::string& key, const std::string& value);

// The service file path: systemDirectory + "\mapisvc.inf" (the native separator elsewhere).
std::string ServiceFilePath(const std::string& systemDirectory);

// Writes the service's eleven entries into the service file of systemDirectory unless the
// file is missing or its entry "DOVRENIXAB" of "Services" is not empty. A file that cannot
// be written is left for the next activation without a word (an ordinary user may not write
// the system directory); a file over kServiceFileSizeLimit is left untouched and unread, and
// ServiceFileError says so.
void RegisterProviderService(IniFiles& ini, const std::string& systemDirectory);
// The same with the platform's INI routines and system directory.
void RegisterProviderService();

}  // namespace corvane
