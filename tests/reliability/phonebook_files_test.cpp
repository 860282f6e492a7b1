// Phonebook files that are not what the look-ups expect, on a real file system and through
// the real ISAM library: no crash, no hang, the empty results, and no file of the phonebook
// ever changed. (The colleagues' phonebook tests cover the names file's short sizes, a
// folder in its place, and a file that refuses to be opened; these add what only real
// files and the real library show.)

#include <gtest/gtest.h>
#include <poll.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "isam/phonebook_builder.h"
#include "phonebook/category_names.h"
#include "phonebook/overlay_walk.h"
#include "platform/isam_library.h"
#include "reliability/files.h"

namespace corvane::testing {
namespace {

std::string Record(const std::string& name) { return name + std::string(50 - name.size(), '\0'); }

std::array<std::string, 24> Names(const std::string& prefix) {
  std::array<std::string, 24> names;
  for (std::size_t n = 0; n < names.size(); ++n) names[n] = prefix + std::to_string(n);
  return names;
}

struct NamesFile {
  const char* name;
  // Makes folder's "~phone.ist"; may return a guard that must live while it is read.
  std::function<std::shared_ptr<void>(const TempFolder& folder)> make;
  std::array<std::string, 24> expected;
};

const NamesFile kNamesFiles[] = {
    // Records past the 24th are never read, whatever they hold.
    {"FiveThousandBytes",
     [](const TempFolder& folder) {
       std::string bytes;
       for (const std::string& name : Names("Category ")) bytes += Record(name);
       bytes += std::string(5000 - bytes.size(), 'x');
       WriteBytes(folder.File("~phone.ist"), bytes);
       return std::shared_ptr<void>();
     },
     Names("Category ")},
    // A file that is there and opens but whose every read fails: this process's own memory
    // at the low addresses that are never mapped.
    {"UnreadableFile",
     [](const TempFolder& folder) {
       std::filesystem::create_symlink("/proc/self/mem", folder.File("~phone.ist"));
       return std::shared_ptr<void>();
     },
     {}},
    // Another process holds a lock on the file while it is read: on this platform locks
    // are advisory, so the names come through and nothing waits for the lock.
    {"LockedByAnotherProcess",
     [](const TempFolder& folder) {
       std::string bytes;
       for (const std::string& name : Names("Locked ")) bytes += Record(name);
       WriteBytes(folder.File("~phone.ist"), bytes);
       int ready[2];
       if (pipe(ready) != 0) std::abort();
       const pid_t holder = fork();
       if (holder == 0) {
         const int fd = open(folder.File("~phone.ist").c_str(), O_RDWR);
         if (fd < 0 || flock(fd, LOCK_EX) != 0 || lockf(fd, F_LOCK, 0) != 0) _exit(1);
         char done = 'x';
         if (write(ready[1], &done, 1) != 1) _exit(1);
         pause();
         _exit(0);
       }
       char done = 0;
       EXPECT_EQ(read(ready[0], &done, 1), 1);
       close(ready[0]);
       close(ready[1]);
       return std::shared_ptr<void>(nullptr, [holder](void*) {
         kill(holder, SIGKILL);
         waitpid(holder, nullptr, 0);
       });
     },
     Names("Locked ")},
};

void PrintTo(const NamesFile& file, std::ostream* out) { *out << file.name; }

class OddNamesFile : public ::testing::TestWithParam<NamesFile> {};

TEST_P(OddNamesFile, GivesItsNamesOrEmptyOnesWithoutHarm) {
  TempFolder folder;
  const std::shared_ptr<void> guard = GetParam().make(folder);
  const std::string before = std::filesystem::is_symlink(folder.File("~phone.ist"))
                                 ? std::string()
                                 : ReadBytes(folder.File("~phone.ist"));
  EXPECT_EQ(ReadCategoryNames(folder.File("~phone.isd")), GetParam().expected);
  if (!before.empty()) EXPECT_TRUE(ReadBytes(folder.File("~phone.ist")) == before);
  EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::string>{"~phone.ist"});
}

INSTANTIATE_TEST_SUITE_P(Files, OddNamesFile, ::testing::ValuesIn(kNamesFiles),
                         [](const auto& info) { return std::string(info.param.name); });

// A phonebook data file with the overlay values Blue, Green and Red.
std::string BuildPhonebook(const TempFolder& folder) {
  std::string error;
  const std::string data = folder.File("~phone.isd");
  auto writer = vbis4032::PhonebookWriter::Create(data, {"LastName", "Overlay"}, error);
  EXPECT_TRUE(writer) << error;
  int n = 0;
  for (const char* overlay : {"Blue", "Green", "Red", "Blue"}) {
    EXPECT_TRUE(writer->Add({"Entry " + std::to_string(++n), overlay}, error)) << error;
  }
  EXPECT_TRUE(writer->Finish(error)) << error;
  return data;
}

// A data file made of SQL, for layouts the builder never writes.
void WriteDatabase(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << error;
  sqlite3_free(error);
  sqlite3_close(db);
}

struct DataFile {
  const char* name;
  std::function<void(const TempFolder& folder)> make;  // folder's "~phone.isd"
  const char* library;
  bool mayListSome = false;  // what survived of a damaged phonebook, never anything else
};

const char* const kStandIn = RELIABILITY_STANDIN_LIBRARY;

const DataFile kDataFiles[] = {
    {"NotADatabase",
     [](const TempFolder& folder) {
       std::string bytes(8192, '\0');
       for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7919 % 251);
       WriteBytes(folder.File("~phone.isd"), bytes);
     },
     kStandIn},
    {"EmptyFile", [](const TempFolder& folder) { WriteBytes(folder.File("~phone.isd"), ""); },
     kStandIn},
    {"DatabaseOfAnotherProgram",
     [](const TempFolder& folder) {
       sqlite3* db = nullptr;
       sqlite3_open(folder.File("~phone.isd").c_str(), &db);
       sqlite3_exec(db, "CREATE TABLE notes (text TEXT); INSERT INTO notes VALUES ('x')", nullptr,
                    nullptr, nullptr);
       sqlite3_close(db);
     },
     kStandIn},
    // A phonebook cut off half-way, as a copy that did not finish leaves it.
    {"TruncatedPhonebook",
     [](const TempFolder& folder) {
       const std::string data = BuildPhonebook(folder);
       const std::string bytes = ReadBytes(data);
       WriteBytes(data, bytes.substr(0, bytes.size() / 2));
     },
     kStandIn, true},
    {"FolderInItsPlace",
     [](const TempFolder& folder) { std::filesystem::create_directory(folder.File("~phone.isd")); },
     kStandIn},
    // Opening a FIFO waits for a writer that never comes, for the file and for a journal
    // beside it, which the database library opens to see whether it must be rolled back.
    {"FifoInItsPlace",
     [](const TempFolder& folder) {
       ASSERT_EQ(mkfifo(folder.File("~phone.isd").c_str(), 0600), 0);
     },
     kStandIn},
    {"FifoAsItsJournal",
     [](const TempFolder& folder) {
       BuildPhonebook(folder);
       ASSERT_EQ(mkfifo(folder.File("~phone.isd-journal").c_str(), 0600), 0);
     },
     kStandIn},
    // Views under the names of the format's tables: rows without end.
    {"EntriesAsRecursiveView",
     [](const TempFolder& folder) {
       WriteDatabase(folder.File("~phone.isd"),
                     "PRAGMA user_version = 1;"
                     "CREATE TABLE isam_indexes (number INTEGER PRIMARY KEY, field TEXT);"
                     "INSERT INTO isam_indexes VALUES (5, 'Overlay');"
                     "CREATE VIEW entries AS WITH RECURSIVE r(record) AS (SELECT 1 UNION ALL "
                     "SELECT record + 1 FROM r) SELECT record, CAST(record AS BLOB) AS Overlay "
                     "FROM r;");
     },
     kStandIn},
    {"IndexesAsRecursiveView",
     [](const TempFolder& folder) {
       WriteDatabase(folder.File("~phone.isd"),
                     "PRAGMA user_version = 1;"
                     "CREATE TABLE entries (record INTEGER PRIMARY KEY, Overlay BLOB);"
                     "INSERT INTO entries VALUES (1, CAST('Blue' AS BLOB));"
                     "CREATE VIEW isam_indexes AS WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL "
                     "SELECT n + 1 FROM r) SELECT 5 AS number, 'Overlay' AS field FROM r;");
     },
     kStandIn},
    // Ordinary tables whose overlay column is computed, at great cost, at every read: only
    // a limit on the time of each call ends the walk soon.
    {"OverlayColumnSlowToCompute",
     [](const TempFolder& folder) {
       WriteDatabase(folder.File("~phone.isd"),
                     "PRAGMA user_version = 1;"
                     "CREATE TABLE isam_indexes (number INTEGER PRIMARY KEY, field TEXT);"
                     "INSERT INTO isam_indexes VALUES (5, 'Overlay');"
                     "CREATE TABLE entries (record INTEGER PRIMARY KEY, Seed BLOB);"
                     "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r LIMIT 1000) "
                     "INSERT INTO entries (Seed) SELECT 'x' FROM r;"
                     // Declared afterwards: an insert would compute the column too.
                     "PRAGMA writable_schema = ON;"
                     "UPDATE sqlite_schema SET sql = 'CREATE TABLE entries (record INTEGER "
                     "PRIMARY KEY, Seed BLOB, Overlay BLOB GENERATED ALWAYS AS (length(replace("
                     "printf(''%.*c'', 2000000, Seed), ''x'', ''yz''))) VIRTUAL)' WHERE name = "
                     "'entries';");
     },
     kStandIn},
    // A good phonebook, but a library that lacks one of the four operations.
    {"LibraryWithoutClose", [](const TempFolder& folder) { BuildPhonebook(folder); },
     RELIABILITY_PARTIAL_LIBRARY},
};

void PrintTo(const DataFile& file, std::ostream* out) { *out << file.name; }

// The walk the window makes, in a process of its own so that a walk that never ends fails
// the test instead of holding it; nothing when it did not end within the limit.
std::optional<std::vector<std::string>> WalkWithin(std::chrono::seconds limit,
                                                   const char* libraryFile,
                                                   const std::string& data) {
  int output[2];
  if (pipe(output) != 0) std::abort();
  const pid_t walker = fork();
  if (walker == 0) {
    close(output[0]);
    const std::unique_ptr<IsamLibrary> library = LoadIsamLibraryFile(libraryFile);
    std::string listed;
    for (const std::string& value : WalkOverlayValues(*library, data, "")) listed += value + '\n';
    const bool written =
        write(output[1], listed.data(), listed.size()) == static_cast<ssize_t>(listed.size());
    _exit(written ? 0 : 1);
  }
  close(output[1]);
  const auto deadline = std::chrono::steady_clock::now() + limit;
  std::string bytes;
  bool ended = false;  // the walker closed its output: it has ended or is about to
  while (!ended) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd ready{output[0], POLLIN, 0};
    if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0) break;
    char buffer[4096];
    const ssize_t n = read(output[0], buffer, sizeof buffer);
    if (n > 0) bytes.append(buffer, static_cast<std::size_t>(n));
    ended = n <= 0;
  }
  close(output[0]);
  if (!ended) kill(walker, SIGKILL);
  int status = 0;
  waitpid(walker, &status, 0);
  if (!ended) return std::nullopt;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  std::vector<std::string> listed;
  for (std::size_t start = 0, end; (end = bytes.find('\n', start)) != std::string::npos;
       start = end + 1) {
    listed.push_back(bytes.substr(start, end - start));
  }
  return listed;
}

class OddDataFile : public ::testing::TestWithParam<DataFile> {};

TEST_P(OddDataFile, ListsNothingItDoesNotHoldAndChangesNoFile) {
  TempFolder folder;
  GetParam().make(folder);
  const std::vector<std::string> entries = FolderEntries(folder.Path());
  const std::string data = folder.File("~phone.isd");
  const bool isFile = std::filesystem::is_regular_file(data);
  const std::string before = isFile ? ReadBytes(data) : std::string();

  // A real walk takes milliseconds; the limit leaves room for a loaded machine.
  const std::optional<std::vector<std::string>> walked =
      WalkWithin(std::chrono::seconds(10), GetParam().library, data);
  ASSERT_TRUE(walked) << "the walk did not end";
  const std::vector<std::string>& listed = *walked;
  if (GetParam().mayListSome) {
    for (const std::string& value : listed)
      EXPECT_TRUE(value == "Blue" || value == "Green" || value == "Red") << value;
  } else {
    EXPECT_TRUE(listed.empty()) << listed.size() << " values";
  }
  if (isFile) EXPECT_TRUE(ReadBytes(data) == before);
  EXPECT_EQ(FolderEntries(folder.Path()), entries);
}

INSTANTIATE_TEST_SUITE_P(Files, OddDataFile, ::testing::ValuesIn(kDataFiles),
                         [](const auto& info) { return std::string(info.param.name); });

// The good phonebook the cases above spoil, read through the same library: the cases fail
// for what they change, not for the way they are read.
TEST(OddDataFile, TheUnspoiledPhonebookListsItsValues) {
  TempFolder folder;
  const std::string data = BuildPhonebook(folder);
  const std::unique_ptr<IsamLibrary> library = LoadIsamLibraryFile(kStandIn);
  EXPECT_EQ(WalkOverlayValues(*library, data, ""),
            (std::vector<std::string>{"Blue", "Green", "Red"}));
}

}  // namespace
}  // namespace corvane::testing
