#pragma once

// The reference check: everything that decides whether the address-book provider can offer
// a reference, each line OK, a warning or a fault, in words for the user with what to do.
// The window's "Test Selected Reference..." and the command line's "check" show it.

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "maintenance/reference_checks.h"
#include "platform/ini_files.h"
#include "platform/isam_library.h"
#include "store/reference_store.h"

namespace corvane {

struct ReportLine {
  Severity severity;
  std::string topic;  // "Phonebook file", "Category names", ...
  std::string text;
};

struct ReferenceReport {
  std::string name;
  std::vector<ReportLine> lines;
  bool HasFault() const;
  std::size_t Count(Severity severity) const;
};

// What the check looks at besides the store; the program passes the real ones.
struct ReportSources {
  const ReferenceStore& references;
  IsamLibrary& isam;                          // the loaded phonebook library
  IsamLibraryDescription library;             // which file it is, or why there is none
  std::string accessText;                     // the library's access text
  const IniFiles& ini;                        // the platform's INI routines
  std::string systemDirectory;                // where the service file and the provider lie
  std::chrono::milliseconds walkLimit{3000};  // the overlay walk stops after this long
};

// The check of the stored reference name.
ReferenceReport CheckReference(const ReportSources& sources, const std::string& name);

// The report as text, one line per finding ("OK", "Warning", "Fault"), then a summary.
std::string ReportText(const ReferenceReport& report);
// The version of the shapes of corvane-cli's JSON (the man page gives them), which every
// object it prints carries as "version"; a change that a script could trip over raises it.
inline constexpr int kJsonVersion = 1;
// The report as a JSON object: {"version": 1, "reference": ..., "faults": n, "warnings": n,
// "lines": [...]}.
std::string ReportJson(const ReferenceReport& report);
// A native text as a JSON string (UTF-8), quotes included; control characters as \u00XX.
std::string JsonString(const std::string& native);
// The same appended to out.
void AppendJsonString(std::string& out, std::string_view native);

const char* SeverityWord(Severity severity);

}  // namespace corvane
