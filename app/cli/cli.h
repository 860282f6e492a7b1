#pragma once

// corvane-cli: the references from scripts and for administrators. Every command runs over
// the settings store and the platform handed in, so tests run it in-process over a real
// store, a built phonebook and a Wine prefix's service file.

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "platform/ini_files.h"
#include "platform/isam_library.h"
#include "platform/settings_store.h"

namespace corvane {

struct CliEnvironment {
  std::istream& in;   // answers to questions
  std::ostream& out;  // results
  std::ostream& err;  // errors and warnings, one line each
  // Opens the store: path empty for the user's own store.
  std::function<std::unique_ptr<SettingsStore>(const std::string& path)> openStore;
  std::function<IsamLibrary&()> isam;                    // loaded on first use
  std::function<IsamLibraryDescription()> describeIsam;  // the loaded library, for check
  IniFiles& ini;
  std::string systemDirectory;
  // True when path is another name of the standard output (/dev/stdout, or the file it was
  // sent to), which an export then writes as it writes to "-". None: only "-" is.
  std::function<bool(const std::string& path)> namesStandardOutput;
  // Called before registry file bytes go through the standard input or output, which must
  // pass them unchanged (Windows' text mode would not).
  std::function<void()> binaryStandardStreams;
};

// Runs one command line (without the program name); the exit status: 0 success, 1 failure,
// 2 usage error.
int RunCli(const std::vector<std::string>& arguments, CliEnvironment& environment);

// The environment of the real program: standard streams, the user's store (or --store's
// SQLite file), the platform's INI routines, system directory and phonebook library.
int RunCliOnPlatform(const std::vector<std::string>& arguments);

// "corvane-cli 1.1.0".
std::string CliVersion();

}  // namespace corvane
