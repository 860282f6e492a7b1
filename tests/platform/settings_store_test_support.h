#pragma once

// A fresh, empty store of this build's backend for one test: an SQLite file in a folder of
// its own (removed afterwards), or on Windows an application key of its own below the
// registry root (removed afterwards), so tests never see each other's values.

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/settings_store.h"
#include "support/temp_folder.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/win32/registry_settings_store.h"
#else
#include <unistd.h>

#include <filesystem>

#include "platform/posix/sqlite_settings_store.h"
#endif

namespace corvane::testing {

class TestStore {
 public:
#ifdef _WIN32
  TestStore() {
    static int serial = 0;
    application_ =
        "Corvane Test " + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++serial);
  }
  ~TestStore() {
    RegDeleteTreeA(HKEY_CURRENT_USER,
                   (std::string(kRegistrySettingsRoot) + "\\" + application_).c_str());
  }
  SettingsStore& Store() { return store_; }
#else
  TestStore() : path_(folder_.Path() + "/config/corvane/settings.sqlite3"), store_(path_) {}
  SettingsStore& Store() { return store_; }
  const std::string& Path() const { return path_; }
  const std::string& Folder() const { return folder_.Path(); }
#endif
  const std::string& Application() const { return application_; }

 private:
#ifdef _WIN32
  std::string application_;
  RegistrySettingsStore store_;
#else
  TempFolder folder_;
  std::string path_;
  std::string application_ = "NIMBRA";
  SqliteSettingsStore store_;
#endif
};

}  // namespace corvane::testing
