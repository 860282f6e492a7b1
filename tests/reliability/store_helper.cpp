// A second Corvane process for the store's process tests, writing or reading the portable
// store through the same code as the program.
//
//   store_helper write STORE WRITER COUNT [shared|wizard]
//     Saves the references "WRITER 0000" ... through ReferenceStore, one reference per
//     save, and prints "saved NAME" once each save has returned; COUNT 0 goes on until the
//     process is killed. Each is a TaggedReference saved as the editor's Apply saves it, or
//     with "wizard" the n-th a NumberedReference saved as the wizard's Finish saves it. With
//     "shared" each save is followed by one of the reference "Shared", tagged with the name
//     just saved ("shared NAME"). A save that fails prints
//     "error: WHY" and ends the process with status 2.
//
//   store_helper read STORE
//     Reads every reference again and again until its standard input ends, as the provider
//     would from its own process: each pass opens the store afresh and takes one snapshot
//     of the file, in which every reference must be whole (a TaggedReference with its ten
//     values or a NumberedReference with its nine). Prints "ready" after the first
//     pass, "violation: WHAT" for each fault, and at the end the references listed then
//     ("listed NAME"), "passes P states S last L" (S: how many different sets of whole
//     references it saw, L: how many its last pass saw) and "end". Exit status 1 after a
//     violation.

#include <poll.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/settings_store.h"
#include "reliability/reference_values.h"
#include "store/reference_store.h"

namespace corvane::testing {
namespace {

// One line on standard output with one write, so that a line is either all there or not
// there when the process is killed.
void Say(const std::string& line) {
  const std::string text = line + "\n";
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(STDOUT_FILENO, text.data() + done, text.size() - done);
    if (n <= 0) std::_Exit(3);
    done += static_cast<std::size_t>(n);
  }
}

int Write(const std::string& path, const std::string& writer, int count, const std::string& how) {
  const std::unique_ptr<SettingsStore> store = OpenSqliteSettingsStore(path);
  ReferenceStore references(*store);
  const bool shared = how == "shared";
  try {
    for (int n = 0; count == 0 || n < count; ++n) {
      const std::string name = NumberedName(writer, n);
      if (how == "wizard") {
        const ReferenceSettings values = NumberedReference(name, n);
        references.WriteWizardReference(name, values.Path, values.EmailField,
                                        values.DisplayNameFormat);
      } else {
        references.WriteEditorReference(TaggedReference(name));
      }
      Say("saved " + name);
      if (shared) {
        references.WriteEditorReference(TaggedReference(kSharedReference, name));
        Say("shared " + name);
      }
    }
  } catch (const StoreError& error) {
    Say(std::string("error: ") + error.what());
    return 2;
  }
  return 0;
}

bool InputEnded() {
  pollfd input{STDIN_FILENO, POLLIN, 0};
  if (poll(&input, 1, 0) <= 0) return false;
  char byte;
  return read(STDIN_FILENO, &byte, 1) <= 0;
}

class Reader {
 public:
  explicit Reader(std::string path) : path_(std::move(path)) {}

  // One pass; the names of the whole references seen, empty after a fault.
  std::set<std::string> Pass() {
    const std::unique_ptr<SettingsStore> store = OpenSqliteSettingsStore(path_);
    if (const std::string problem = store->Problem(); !problem.empty()) {
      Violation("the store reported a problem: " + problem);
      return {};
    }
    // The listing as the program's start-up reads it, in the same pass.
    ReferenceStore(*store).ListReferences();
    return Snapshot();
  }

  void Violation(const std::string& what) {
    if (++violations_ <= 20) Say("violation: " + what);
  }
  int Violations() const { return violations_; }

 private:
  // The whole file in one read transaction, so what it shows is one state the writer
  // committed. The tables are the store's (platform/posix/sqlite_settings_store.cpp): one
  // row per section with its own and its parent's path and its name as written, one row per
  // value; the sections are found by name, whatever form the paths take.
  std::set<std::string> Snapshot() {
    std::set<std::string> names;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
      Violation(std::string("the store could not be opened: ") + sqlite3_errmsg(db));
      sqlite3_close(db);
      return names;
    }
    sqlite3_busy_timeout(db, 10000);
    sqlite3_stmt* query = nullptr;
    std::map<std::string, std::map<std::string, std::string>> sections;
    bool read = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK &&
                sqlite3_prepare_v2(db,
                                   "SELECT s.name, v.name, v.data FROM section app"
                                   " JOIN section books ON books.parent = app.path"
                                   " JOIN section s ON s.parent = books.path"
                                   " LEFT JOIN value v ON v.section = s.path"
                                   " WHERE app.parent = '' AND app.name = 'NIMBRA'"
                                   " AND books.name = 'Address Books'",
                                   -1, &query, nullptr) == SQLITE_OK;
    int step = SQLITE_DONE;
    while (read && (step = sqlite3_step(query)) == SQLITE_ROW) {
      auto text = [&](int column) {
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(query, column));
        return bytes ? std::string(bytes) : std::string();
      };
      auto& values = sections[text(0)];
      if (sqlite3_column_type(query, 1) != SQLITE_NULL) values[text(1)] = text(2);
    }
    if (!read || step != SQLITE_DONE) {
      Violation(std::string("the store could not be read: ") + sqlite3_errmsg(db));
      sections.clear();
    }
    sqlite3_finalize(query);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);

    for (const auto& [name, values] : sections) {
      auto value = [&](const char* key) {
        const auto found = values.find(key);
        return found == values.end() ? std::string() : found->second;
      };
      const ReferenceSettings seen{value("DisplayName"),       value("Path"),
                                   value("EmailField"),        value("EmailType"),
                                   value("DisplayNameFormat"), value("SearchField"),
                                   value("SearchValue"),       value("SearchLogic"),
                                   value("SearchValueTwo"),    value("OmitBlankAddresses")};
      const bool tagged = values.size() == 10 && !TagOfWholeReference(name, seen).empty();
      const bool numbered = values.size() == 9 && NumberOfWholeReference(name, seen) >= 0;
      if (!tagged && !numbered) {
        Violation("half a reference: " + name + " with " + std::to_string(values.size()) +
                  " values");
      } else {
        names.insert(name);
      }
    }
    return names;
  }

  std::string path_;
  int violations_ = 0;
};

int Read(const std::string& path) {
  Reader reader(path);
  // A hash of each set of names seen: enough to count how many different ones there were.
  std::set<std::size_t> states;
  int passes = 0;
  std::size_t lastSeen = 0;
  for (;;) {
    const bool last = InputEnded();
    const std::set<std::string> seen = reader.Pass();
    std::string joined;
    for (const std::string& name : seen) joined += name + '\n';
    states.insert(std::hash<std::string>{}(joined));
    lastSeen = seen.size();
    if (++passes == 1) Say("ready");
    if (last) break;
  }
  const std::unique_ptr<SettingsStore> store = OpenSqliteSettingsStore(path);
  for (const std::string& name : ReferenceStore(*store).ListReferences()) Say("listed " + name);
  Say("passes " + std::to_string(passes) + " states " + std::to_string(states.size()) + " last " +
      std::to_string(lastSeen));
  Say("end");
  return reader.Violations() == 0 ? 0 : 1;
}

}  // namespace
}  // namespace corvane::testing

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() >= 4 && args[0] == "write") {
    return corvane::testing::Write(args[1], args[2], std::atoi(args[3].c_str()),
                                   args.size() > 4 ? args[4] : "");
  }
  if (args.size() == 2 && args[0] == "read") return corvane::testing::Read(args[1]);
  std::fprintf(stderr,
               "usage: store_helper write STORE WRITER COUNT [shared|wizard] | read STORE\n");
  return 64;
}
