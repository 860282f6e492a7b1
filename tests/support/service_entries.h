#pragma once

// The eleven entries the provider's registration puts into the service file, as the
// messaging system and the provider read them, written out here on their own so that the
// tests do not take them from the code under test.

#include <vector>

#include "platform/ini_files.h"

namespace corvane::testing {

inline const std::vector<IniEntry>& ExpectedServiceEntries() {
  static const std::vector<IniEntry> entries = {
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
  };
  return entries;
}

}  // namespace corvane::testing
