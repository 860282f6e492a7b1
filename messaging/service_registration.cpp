#include "messaging/service_registration.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace corvane {
namespace {

// A value read from the service file is at most 80 characters: the read's buffer holds 81
// with the terminating zero.
constexpr std::size_t kIniValueBuffer = 81;

struct ServiceEntry {
  const char* section;
  const char* key;
  const char* value;
};

// The messaging system and the provider read these exact texts. The order is part of the
// resulting layout: "Services" and "Default Services" first, then the provider's two
// sections in this order when they are new.
constexpr std::array<ServiceEntry, 11> kServiceEntries{{
    {"Services", "DOVRENIXAB", "Address Book(s) By Dovrenix"},
    {"Default Services", "DOVRENIXAB", "Address Book(s) By Dovrenix"},
    {"DOVRENIXAB", "PR_SERVICE_DLL_NAME", "dovrenixab.dll"},
    {"DOVRENIXAB", "PR_SERVICE_SUPPORT_FILES", "\\dovrenixab.dll"},
    {"DOVRENIXAB", "PR_SERVICE_DELETE_FILES", "dovrenixab.dll"},
    {"DOVRENIXAB", "PR_SERVICE_ENTRY_NAME", "ServiceEntry"},
    {"DOVRENIXAB", "PR_RESOURCE_FLAGS", "SERVICE_NO_PRIMARY_IDENTITY"},
    {"DXAB", "PR_PROVIDER_DLL_NAME", "dovrenixab.dll"},
    {"DXAB", "PR_RESOURCE_TYPE", "MAPI_AB_PROVIDER"},
    {"DXAB", "PR_PROVIDER_DISPLAY", "Address Book(s) By Dovrenix"},
    {"DXAB", "PR_DISPLAY_NAME", "Address Book(s) By Dovrenix"},
}};

#ifdef _WIN32
constexpr const char* kServiceFileName = "\\mapisvc.inf";
#else
constexpr const char* kServiceFileName = "/mapisvc.inf";
#endif

}  // namespace

std::string ReadIniValue(const IniFiles& ini, const std::string& file, const std::string& section,
                         const std::string& key, const std::string& defaultValue) {
  return ini.ReadString(file, section, key, defaultValue, kIniValueBuffer);
}

void WriteIniValue(IniFiles& ini, const std::string& file, const std::string& section,
                   const std::string& key, const std::string& value) {
  ini.WriteString(file, section, key, value);
}

std::string ServiceFilePath(const std::string& systemDirectory) {
  return systemDirectory + kServiceFileName;
}

void RegisterProviderService(IniFiles& ini, const std::string& systemDirectory) {
  // Without a system directory the path would name a file in the root folder.
  if (systemDirectory.empty()) return;
  const std::string file = ServiceFilePath(systemDirectory);
  // The messaging system installs the file; without it there is no messaging system to
  // register with, so it is never created here.
  if (!OrdinaryFileExists(file)) return;
  const std::optional<std::uint64_t> size = OrdinaryFileSize(file);
  if (size && *size > kServiceFileSizeLimit) {
    throw ServiceFileError("The service file " + file + " holds " +
                           std::to_string(*size / (1024 * 1024)) + " MB, more than the " +
                           std::to_string(kServiceFileSizeLimit / (1024 * 1024)) +
                           " MB a service file may hold. It was left as it is, and the address "
                           "book service is not listed in it.");
  }
  const ServiceEntry& listing = kServiceEntries.front();
  if (!ReadIniValue(ini, file, listing.section, listing.key, "").empty()) return;
  std::vector<IniEntry> entries;
  for (const ServiceEntry& entry : kServiceEntries) {
    entries.push_back({entry.section, entry.key, entry.value});
  }
  const std::size_t written = ini.WriteStrings(file, entries);
  // The listing alone makes every later activation take the service as registered, so a
  // write that fails after it takes the listing back to empty: the next activation then
  // writes all eleven entries again instead of never completing them.
  if (written > 0 && written < entries.size()) {
    WriteIniValue(ini, file, listing.section, listing.key, "");
  }
}

void RegisterProviderService() { RegisterProviderService(*NativeIniFiles(), SystemDirectory()); }

}  // namespace corvane
