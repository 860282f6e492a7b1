/*
 * Tests step by step whether a stored reference can be used and gathers the answers as report
 * lines, which ReportText and ReportJson then render. CheckReference goes from the stored values
 * through the files and the library to the messaging service. Only a reference that does not exist
 * ends it early; otherwise it goes on past faults, so that one run shows what else is wrong. The
 * data file is opened only when the phonebook file and the library both passed, which two flags
 * carry forward. BoundedIsamLibrary cuts the overlay walk short on time or number of reads.
 */
#include "maintenance/reference_report.h"

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>

#include "messaging/service_registration.h"
#include "phonebook/category_names.h"
#include "phonebook/overlay_walk.h"
#include "platform/file_system.h"
#include "platform/native_text.h"

namespace corvane {

namespace {

constexpr char kProviderLibrary[] = "dovrenixab.dll";
constexpr char kServiceName[] = "DOVRENIXAB";
// Past this many values the walk stops as well: no real phonebook has that many overlays.
constexpr std::size_t kWalkValueLimit = 100000;

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Ends every read once the time is up or the walk has listed enough values, so that a huge
// or hostile data file cannot hold the check.
class BoundedIsamLibrary final : public IsamLibrary {
 public:
  // The time runs from construction, so the wrapper is made just before the walk it limits. The
  // steady clock keeps a change of the system time from shifting the deadline. inner is held by
  // reference and must outlive the wrapper.
  BoundedIsamLibrary(IsamLibrary& inner, std::chrono::milliseconds limit)
      : inner_(inner), deadline_(std::chrono::steady_clock::now() + limit) {}

  int16_t VmxOpen(std::string& fileName, int16_t first, int16_t second, int32_t& handle,
                  const std::string& accessText) override {
    return inner_.VmxOpen(fileName, first, second, handle, accessText);
  }
  int16_t VmxBOF(int32_t handle, int16_t index) override { return inner_.VmxBOF(handle, index); }
  int16_t VmxGet(int32_t handle, int16_t index, int16_t operation, std::string& probe,
                 std::string& key, std::string& entryText, IsamExtraValue& extra) override {
    // The time is looked at only between reads: a call already inside the library is not
    // interrupted. Once set, the flag stays set.
    if (std::chrono::steady_clock::now() > deadline_) timedOut_ = true;
    // Allows two reads for each value and two more, so 200002 reads pass and the next is refused.
    if (timedOut_ || ++reads_ > 2 * kWalkValueLimit + 2) {
      stopped_ = true;
      return kIsamUnavailable;
    }
    return inner_.VmxGet(handle, index, operation, probe, key, entryText, extra);
  }
  int16_t VmxClose(int32_t handle) override { return inner_.VmxClose(handle); }

  // True only once a read was refused; a deadline that passes after the last read does not count
  // as a stop.
  bool Stopped() const { return stopped_; }
  bool TimedOut() const { return timedOut_; }

 private:
  IsamLibrary& inner_;
  std::chrono::steady_clock::time_point deadline_;
  std::size_t reads_ = 0;
  bool stopped_ = false;
  bool timedOut_ = false;
};

// Changes unit at 10 of the next one: 10239 stays in bytes and 10240 becomes "10 KB". Adding half
// a unit before dividing rounds to the nearest, so 15872 bytes give 16 KB.
std::string SizeText(std::uintmax_t bytes) {
  char text[64];
  if (bytes < 10 * 1024) {
    std::snprintf(text, sizeof text, "%ju bytes", bytes);
  } else if (bytes < 10ull * 1024 * 1024) {
    std::snprintf(text, sizeof text, "%ju KB", (bytes + 512) / 1024);
  } else {
    std::snprintf(text, sizeof text, "%ju MB", (bytes + 512 * 1024) / (1024 * 1024));
  }
  return text;
}

std::string TimeText(std::filesystem::file_time_type when) {
  // The file clock may have another epoch and tick size than the system clock, so the time is
  // converted and then cast before to_time_t can take it.
  const auto system = std::chrono::file_clock::to_sys(when);
  const std::time_t seconds = std::chrono::system_clock::to_time_t(
      std::chrono::time_point_cast<std::chrono::system_clock::duration>(system));
  std::tm parts{};
#ifdef _WIN32
  // The two functions take their arguments in opposite order. Both fill the caller's tm, unlike
  // gmtime, which shares a static one.
  gmtime_s(&parts, &seconds);
#else
  gmtime_r(&seconds, &parts);
#endif
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M UTC", &parts);
  return text;
}

std::filesystem::path FsPath(const std::string& native) {
  return std::filesystem::path(NativeToUtf16(native));
}

}  // namespace

bool ReferenceReport::HasFault() const { return Count(Severity::Fault) > 0; }

std::size_t ReferenceReport::Count(Severity severity) const {
  std::size_t count = 0;
  for (const ReportLine& line : lines) count += line.severity == severity ? 1 : 0;
  return count;
}

// These words are also the "status" values of the JSON, so changing one changes what scripts read.
const char* SeverityWord(Severity severity) {
  switch (severity) {
    case Severity::Ok:
      return "OK";
    case Severity::Warning:
      return "Warning";
    case Severity::Fault:
      return "Fault";
  }
  return "";
}

ReferenceReport CheckReference(const ReportSources& sources, const std::string& name) {
  ReferenceReport report{name, {}};
  auto add = [&](Severity severity, const char* topic, std::string text) {
    report.lines.push_back({severity, topic, std::move(text)});
  };

  // ---- The stored values.
  const std::set<std::string> present = ReferenceStore::AddressProblem(name).empty()
                                            ? PresentReferenceKeys(sources.references, name)
                                            : std::set<std::string>{};
  // One existing key is enough to count as a reference; needed keys that it lacks become faults of
  // the stored values. A name that AddressProblem refuses ends here too, without a look into the
  // store.
  if (present.empty()) {
    add(Severity::Fault, "Stored values",
        "There is no reference named " + Quoted(name) +
            ". Check the name with \"corvane-cli "
            "list\" or create it in Corvane.");
    return report;
  }
  ReferenceSettings values = sources.references.ReadReference(name);
  // Read by itself, over whatever ReadReference gave, so that an upper value left behind under
  // another logic is seen by the check.
  values.SearchValueTwo = sources.references.ReadKey(name, reference_keys::kSearchValueTwo);
  const std::vector<ValueFinding> findings = StoredValueFindings(name, values, present);
  if (findings.empty()) {
    add(Severity::Ok, "Stored values", "All values are present and consistent.");
  }
  for (const ValueFinding& finding : findings) add(finding.severity, "Stored values", finding.text);

  // ---- The phonebook file.
  const std::string& path = values.Path;
  bool phonebookReadable = false;
  if (path.empty()) {
    add(Severity::Fault, "Phonebook file", "No phonebook file is named.");
  } else if (!OrdinaryFileExists(path)) {
    std::error_code failed;
    // Only chooses the wording: a directory exists but is not an ordinary file. With the error
    // code, a failed query does not throw and reads as "does not exist".
    const bool exists = std::filesystem::exists(FsPath(path), failed);
    add(Severity::Fault, "Phonebook file",
        Quoted(path) + (exists ? " is not an ordinary file" : " does not exist") +
            ". Choose the phonebook's ~phone.isd file in Corvane and press Apply.");
  } else {
    // Opening alone proves too little, since a lock held by another program may show only when
    // bytes are read. One byte is therefore read; an empty file yields none and is reported as
    // unreadable as well.
    FileReader phonebook;
    char first = 0;
    if (!phonebook.Open(path).empty() || phonebook.Read(&first, 1).value_or(0) != 1) {
      add(Severity::Fault, "Phonebook file",
          Quoted(path) +
              " cannot be read. Check that you may read it and that no other "
              "program holds it locked.");
    } else {
      phonebookReadable = true;
      std::error_code failed;
      const std::uintmax_t size = std::filesystem::file_size(FsPath(path), failed);
      const auto when = std::filesystem::last_write_time(FsPath(path), failed);
      add(Severity::Ok, "Phonebook file",
          Quoted(path) + " exists and can be read (" + SizeText(size) +
              (failed ? std::string() : ", changed " + TimeText(when)) + ").");
    }
  }

  // ---- The category names file.
  const std::string namesFile = CategoryNamesFileFor(path);
  // No more than a warning, since the missing file costs only the shown names. When no file name
  // could be formed, the plain "~phone.ist" is quoted instead.
  if (namesFile.empty() || !OrdinaryFileExists(namesFile)) {
    add(Severity::Warning, "Category names",
        "No category names file " + Quoted(namesFile.empty() ? "~phone.ist" : namesFile) +
            " was found beside the phonebook; the Categories window shows no names. Keep "
            "the phonebook's files together in one folder.");
  } else {
    std::size_t named = 0;
    for (const std::string& category : ReadCategoryNames(path)) named += category.empty() ? 0 : 1;
    add(named == 0 ? Severity::Warning : Severity::Ok, "Category names",
        Quoted(namesFile) + " names " + std::to_string(named) + " of the 24 categories" +
            (named == 0 ? "; give the categories names in the contact manager." : "."));
  }

  // ---- The phonebook library.
  const IsamLibraryDescription& library = sources.library;
  bool libraryUsable = false;
  if (library.path.empty()) {
    add(Severity::Fault, "Phonebook library",
        library.problem + " Install the phonebook library beside Corvane.");
  } else if (!library.missingOperations.empty()) {
    std::string missing;
    for (const std::string& operation : library.missingOperations) {
      missing += (missing.empty() ? "" : ", ") + operation;
    }
    add(Severity::Fault, "Phonebook library",
        Quoted(library.path) + " lacks " + missing +
            ". It is not the phonebook library Corvane needs; install the right one.");
  } else {
    libraryUsable = true;
    add(Severity::Ok, "Phonebook library",
        "Loaded " + Quoted(library.path) + " with all four operations.");
  }

  // ---- The data file through the library.
  if (libraryUsable && phonebookReadable) {
    // Cuts the last four characters, so "book/~phone.isd" becomes "book/~phone". The length test
    // keeps size() - 4 from wrapping round on a shorter path.
    std::string fileName = path.size() < 4 ? std::string() : path.substr(0, path.size() - 4);
    int32_t handle = 0;
    // A trial open of its own, because the walk returns only values and no status. The handle is
    // closed before the walk, which gets the path and not the handle.
    const int16_t opened = sources.isam.VmxOpen(fileName, 0, 3, handle, sources.accessText);
    sources.isam.VmxClose(handle);
    if (opened != 0) {
      add(Severity::Fault, "Data file",
          "The phonebook library cannot open the data file (status " + std::to_string(opened) +
              "). Check that it is a phonebook of the contact manager and that the access "
              "setting is right.");
    } else {
      BoundedIsamLibrary bounded(sources.isam, sources.walkLimit);
      const std::vector<std::string> overlays =
          WalkOverlayValues(bounded, path, sources.accessText);
      const std::string count =
          std::to_string(overlays.size()) + " overlay value" + (overlays.size() == 1 ? "" : "s");
      // A warning rather than a fault, because the file did open and the values found so far are
      // counted.
      if (bounded.Stopped()) {
        add(Severity::Warning, "Data file",
            "The data file opens; the overlay list was stopped " +
                std::string(bounded.TimedOut()
                                ? "after " + std::to_string(sources.walkLimit.count()) + " ms"
                                : "at its limit") +
                " with " + count +
                ". The file is very large or damaged; let the contact "
                "manager repair it.");
      } else {
        add(Severity::Ok, "Data file", "The data file opens and lists " + count + ".");
      }
    }
  } else {
    // The cause already has a fault line above, so this is only a warning and does not count it
    // twice.
    add(Severity::Warning, "Data file",
        "Not opened, since the phonebook file or the library is not usable.");
  }

  // ---- The messaging side.
  if (sources.systemDirectory.empty()) {
    add(Severity::Fault, "Messaging service",
        "The system directory is not known, so the service file cannot be found.");
  } else {
    const std::string serviceFile = ServiceFilePath(sources.systemDirectory);
    if (!OrdinaryFileExists(serviceFile)) {
      add(Severity::Fault, "Messaging service",
          "The service file " + Quoted(serviceFile) +
              " does not exist. Install the messaging system (MAPI) first.");
    } else if (ReadIniValue(sources.ini, serviceFile, "Services", kServiceName, "").empty()) {
      // The default is empty, so a missing entry and one without a value both count as not
      // registered.
      add(Severity::Fault, "Messaging service",
          "The provider is not registered in " + Quoted(serviceFile) +
              ". Run \"corvane-cli register\" or start Corvane once.");
    } else {
      add(Severity::Ok, "Messaging service",
          "The provider is registered in " + Quoted(serviceFile) + ".");
    }
    // The service file's own separator, so the provider is looked for beside it.
    std::string provider = serviceFile.substr(0, serviceFile.size() - 11) + kProviderLibrary;
    if (!OrdinaryFileExists(provider)) {
      add(Severity::Fault, "Provider library",
          Quoted(provider) + " does not exist. Install the address-book provider.");
    } else {
      add(Severity::Ok, "Provider library", Quoted(provider) + " is present.");
    }
  }
  return report;
}

std::string ReportText(const ReferenceReport& report) {
  std::string text = "Check of the reference " + Quoted(report.name) + "\n";
  for (const ReportLine& line : report.lines) {
    std::string word = SeverityWord(line.severity);
    // Pads the word to a column of nine: "OK" gets seven spaces, "Warning" two.
    word.resize(9, ' ');
    text += word + line.topic + ": " + line.text + "\n";
  }
  const std::size_t faults = report.Count(Severity::Fault);
  const std::size_t warnings = report.Count(Severity::Warning);
  // Faults alone decide the sentence; with three warnings and no fault the reference can still be
  // offered.
  text += faults == 0 ? "The provider can offer this reference"
                      : "The provider cannot offer this reference until the faults are mended";
  text += " (" + std::to_string(faults) + (faults == 1 ? " fault, " : " faults, ") +
          std::to_string(warnings) + (warnings == 1 ? " warning).\n" : " warnings).\n");
  return text;
}

std::string JsonString(const std::string& native) {
  std::string out;
  AppendJsonString(out, native);
  return out;
}

void AppendJsonString(std::string& out, std::string_view native) {
  // JSON is UTF-8; the store's texts are the ANSI code page's on Windows. Bytes below 0x80
  // are the same characters in both, so a text of them alone needs no conversion.
  std::string converted;
  std::string_view text = native;
  for (const char c : native) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      // converted is declared outside the loop because text goes on viewing it. One byte from 0x80
      // up is enough to convert the whole text, so the search ends there.
      converted = Utf16ToUtf8(NativeToUtf16(std::string(native)));
      text = converted;
      break;
    }
  }
  // Every control character, 0x00 to 0x1F, as \u00XX: one form for all of them.
  out += '"';
  for (const char byte : text) {
    // Where char is signed, a UTF-8 byte such as 0xC3 would be negative and fall below 0x20; the
    // cast keeps it from being escaped.
    const auto c = static_cast<unsigned char>(byte);
    if (c == '"' || c == '\\') {
      out += '\\';
      out.push_back(byte);
    } else if (c < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04X", c);
      out += escaped;
    } else {
      out.push_back(byte);
    }
  }
  out += '"';
}

// Both counts are taken from the same lines that follow. The texts go through JsonString, so
// quotes and backslashes in a path keep the object well formed.
std::string ReportJson(const ReferenceReport& report) {
  std::string json =
      "{\"version\":" + std::to_string(kJsonVersion) + ",\"reference\":" + JsonString(report.name) +
      ",\"faults\":" + std::to_string(report.Count(Severity::Fault)) +
      ",\"warnings\":" + std::to_string(report.Count(Severity::Warning)) + ",\"lines\":[";
  for (std::size_t i = 0; i < report.lines.size(); ++i) {
    const ReportLine& line = report.lines[i];
    if (i) json += ",";
    json += "{\"status\":" + JsonString(SeverityWord(line.severity)) +
            ",\"topic\":" + JsonString(line.topic) + ",\"text\":" + JsonString(line.text) + "}";
  }
  return json + "]}";
}

}  // namespace corvane
