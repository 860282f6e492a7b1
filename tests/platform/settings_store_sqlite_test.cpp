// The portable store's own promises: nothing created by reads, a file it cannot use
// reported and left alone, write failures reported, groups all-or-nothing, and several
// writers on one file losing nothing.

#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/posix/sqlite_settings_store.h"
#include "settings_store_test_support.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using testing::FolderEntries;
using testing::TempFolder;
using testing::TestStore;

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Put(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

bool Mentions(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Runs check in a child process and says whether it passed. As root (the test machines),
// the child first becomes an ordinary user, because file modes do not stop root.
bool PassesInChildProcess(const std::function<bool()>& check, bool asOrdinaryUser) {
  const pid_t child = fork();
  if (child == 0) {
    if (asOrdinaryUser && geteuid() == 0) {
      const passwd* nobody = getpwnam("nobody");
      if (!nobody || setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0) _exit(3);
    }
    _exit(check() ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(SqliteStore, ReadsAndDeletesOfAMissingStoreCreateNothing) {
  TempFolder folder;
  const std::string path = folder.Path() + "/config/corvane/settings.sqlite3";
  SqliteSettingsStore store(path);
  EXPECT_EQ(store.ReadValue("NIMBRA", "Main", "Corvane Wizard", "Yes"), "Yes");
  EXPECT_TRUE(store.ListSubsections("NIMBRA", "Address Books").empty());
  store.DeleteValue("NIMBRA", "Main", "Corvane Wizard");
  store.DeleteSection("NIMBRA", "Address Books\\Office");
  EXPECT_EQ(store.Problem(), "");
  EXPECT_TRUE(FolderEntries(folder.Path()).empty());
}

TEST(SqliteStore, TheFirstWriteCreatesThePrivateFolderAndAWalDatabase) {
  TestStore test;
  test.Store().WriteValue("NIMBRA", "Main", "Corvane Wizard", "No");
  struct stat info {};
  ASSERT_EQ(stat(fs::path(test.Path()).parent_path().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(test.Path().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &statement, nullptr);
  ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)), "wal");
  sqlite3_finalize(statement);
  sqlite3_close(db);
}

struct UnusableFile {
  const char* name;
  std::function<void(const std::string& path)> make;
  const char* problem;
};

std::string RandomBytes(std::size_t count) {
  std::mt19937 random(7);
  std::string bytes(count, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random());
  return bytes;
}

const UnusableFile kUnusableFiles[] = {
    {"GarbageBytes", [](const std::string& path) { Put(path, RandomBytes(8192)); },
     "not a settings database"},
    {"TextFile", [](const std::string& path) { Put(path, "DefaultFolder=C:\\Nimbra\r\n"); },
     "not a settings database"},
    {"DatabaseOfAnotherProgram",
     [](const std::string& path) {
       sqlite3* db = nullptr;
       sqlite3_open(path.c_str(), &db);
       sqlite3_exec(db, "CREATE TABLE notes (text TEXT); INSERT INTO notes VALUES ('mine')",
                    nullptr, nullptr, nullptr);
       sqlite3_close(db);
     },
     "another program"},
};

class UnusableStoreFile : public ::testing::TestWithParam<UnusableFile> {};

// Such a file is reported by Problem(), reads as empty, refuses every write and is never
// rewritten or "repaired".
TEST_P(UnusableStoreFile, IsReportedAndLeftByteIdentical) {
  TempFolder folder;
  const std::string path = folder.Path() + "/settings.sqlite3";
  GetParam().make(path);
  const std::string before = Contents(path);
  const std::vector<std::string> entries = FolderEntries(folder.Path());
  {
    SqliteSettingsStore store(path);
    const std::string problem = store.Problem();
    EXPECT_TRUE(Mentions(problem, path)) << problem;
    EXPECT_TRUE(Mentions(problem, GetParam().problem)) << problem;
    EXPECT_EQ(store.ReadValue("NIMBRA", "Main", "Corvane Wizard", "Yes"), "Yes");
    EXPECT_TRUE(store.ListSubsections("NIMBRA", "Address Books").empty());
    for (const std::function<void()>& change : std::vector<std::function<void()>>{
             [&] { store.WriteValue("NIMBRA", "Main", "Corvane Wizard", "No"); },
             [&] { store.DeleteValue("NIMBRA", "Main", "Corvane Wizard"); },
             [&] { store.DeleteSection("NIMBRA", "Address Books\\Office"); },
             [&] { store.WriteGroup([] {}); }}) {
      try {
        change();
        ADD_FAILURE() << "a change was accepted";
      } catch (const StoreError& error) {
        EXPECT_TRUE(Mentions(error.what(), path)) << error.what();
      }
    }
  }
  EXPECT_EQ(Contents(path), before);
  EXPECT_EQ(FolderEntries(folder.Path()), entries);
}

INSTANTIATE_TEST_SUITE_P(Kinds, UnusableStoreFile, ::testing::ValuesIn(kUnusableFiles),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SqliteStore, AFolderInPlaceOfTheFileIsReported) {
  TempFolder folder;
  const std::string path = folder.Path() + "/settings.sqlite3";
  fs::create_directory(path);
  SqliteSettingsStore store(path);
  EXPECT_TRUE(Mentions(store.Problem(), path)) << store.Problem();
  EXPECT_THROW(store.WriteValue("NIMBRA", "Main", "Corvane Wizard", "No"), StoreError);
}

// A pipe in place of the file would hang the open (and the window that waits for the
// store), a device such as /dev/zero would read as an empty store: each is reported and
// never written.
TEST(SqliteStore, APipeOrADeviceInPlaceOfTheFileIsReportedAtOnce) {
  TempFolder folder;
  const std::string fifo = folder.Path() + "/settings.sqlite3";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {fifo, std::string("/dev/zero")}) {
    SqliteSettingsStore store(path);
    EXPECT_EQ(store.Problem(), "The settings store " + path +
                                   " is not a file (a device, a pipe or the like) and cannot be "
                                   "used.");
    EXPECT_TRUE(store.ListSubsections("NIMBRA", "Address Books").empty());
    EXPECT_THROW(store.WriteValue("NIMBRA", "Main", "Corvane Wizard", "No"), StoreError);
  }
  struct stat info {};
  ASSERT_EQ(::stat(fifo.c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

// A folder that cannot be made (a file stands where it should be): the write fails with
// the file's name, and nothing is left behind.
TEST(SqliteStore, AWriteWhoseFolderCannotBeMadeFailsNamingTheFile) {
  TempFolder folder;
  Put(folder.Path() + "/config", "not a folder");
  const std::string path = folder.Path() + "/config/corvane/settings.sqlite3";
  SqliteSettingsStore store(path);
  try {
    store.WriteValue("NIMBRA", "Main", "Corvane Wizard", "No");
    FAIL() << "the write was accepted";
  } catch (const StoreError& error) {
    EXPECT_TRUE(Mentions(error.what(), path)) << error.what();
  }
  EXPECT_EQ(store.ReadValue("NIMBRA", "Main", "Corvane Wizard", "Yes"), "Yes");
  EXPECT_EQ(Contents(folder.Path() + "/config"), "not a folder");
}

struct ReadOnlyPlace {
  const char* name;
  mode_t fileMode, folderMode;
};

const ReadOnlyPlace kReadOnlyPlaces[] = {
    {"ReadOnlyFile", 0444, 0755},
    {"ReadOnlyFolder", 0666, 0555},
};

class ReadOnlyStore : public ::testing::TestWithParam<ReadOnlyPlace> {};

// The stored values still read; every change fails naming the file, and the file keeps
// what it held.
TEST_P(ReadOnlyStore, ReadsButRefusesChanges) {
  TempFolder top;
  const std::string folder = top.Path() + "/corvane";
  const std::string path = folder + "/settings.sqlite3";
  {
    SqliteSettingsStore store(path);
    store.WriteValue("NIMBRA", "Address Books\\Office", "Path", "C:\\Nimbra\\~phone.isd");
  }
  chmod(top.Path().c_str(), 0755);
  chmod(folder.c_str(), GetParam().folderMode);
  chmod(path.c_str(), GetParam().fileMode);
  const std::string before = Contents(path);

  EXPECT_TRUE(PassesInChildProcess(
      [&] {
        SqliteSettingsStore store(path);
        bool passed =
            store.Problem().empty() &&
            store.ReadValue("NIMBRA", "Address Books\\Office", "Path", "") ==
                "C:\\Nimbra\\~phone.isd" &&
            store.ListSubsections("NIMBRA", "Address Books") == std::vector<std::string>{"Office"};
        for (const std::function<void()>& change : std::vector<std::function<void()>>{
                 [&] { store.WriteValue("NIMBRA", "Main", "Corvane Wizard", "No"); },
                 [&] { store.DeleteSection("NIMBRA", "Address Books\\Office"); }}) {
          try {
            change();
            passed = false;
          } catch (const StoreError& error) {
            passed = passed && Mentions(error.what(), path);
          }
        }
        return passed;
      },
      true));
  chmod(folder.c_str(), 0755);
  EXPECT_EQ(Contents(path), before);
}

INSTANTIATE_TEST_SUITE_P(Places, ReadOnlyStore, ::testing::ValuesIn(kReadOnlyPlaces),
                         [](const auto& info) { return std::string(info.param.name); });

// A disk that takes no more (here a file size limit, which root cannot ignore): the group
// fails naming the file, and neither half of it nor anything earlier is lost.
TEST(SqliteStore, AFullDiskFailsTheGroupAndKeepsTheStore) {
  TestStore test;
  const std::string path = test.Path();
  test.Store().WriteValue("NIMBRA", "Address Books\\Office", "Path", "kept");
  EXPECT_TRUE(PassesInChildProcess(
      [&] {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{64 * 1024, 64 * 1024};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return false;
        SqliteSettingsStore store(path);
        try {
          store.WriteGroup([&] {
            store.WriteValue("NIMBRA", "Address Books\\Big", "DisplayName", "Big");
            store.WriteValue("NIMBRA", "Address Books\\Big", "Path", std::string(1 << 20, 'p'));
          });
          return false;
        } catch (const StoreError& error) {
          return Mentions(error.what(), path);
        }
      },
      false));
  SqliteSettingsStore after(path);
  EXPECT_EQ(after.Problem(), "");
  EXPECT_EQ(after.ReadValue("NIMBRA", "Address Books\\Office", "Path", ""), "kept");
  EXPECT_EQ(after.ReadValue("NIMBRA", "Address Books\\Big", "DisplayName", "<none>"), "<none>");
  EXPECT_EQ(after.ListSubsections("NIMBRA", "Address Books"), std::vector<std::string>{"Office"});
}

// Another reader of the same file (the provider) sees a group's writes all at once.
TEST(SqliteStore, AGroupIsSeenWholeOrNotAtAll) {
  TestStore test;
  SqliteSettingsStore reader(test.Path());
  SettingsStore& store = test.Store();
  store.WriteValue("NIMBRA", "Main", "Corvane Wizard", "Yes");
  store.WriteGroup([&] {
    store.WriteValue("NIMBRA", "Address Books\\Office", "DisplayName", "Office");
    store.WriteValue("NIMBRA", "Address Books\\Office", "Path", "C:\\Nimbra\\~phone.isd");
    EXPECT_EQ(store.ReadValue("NIMBRA", "Address Books\\Office", "Path", ""),
              "C:\\Nimbra\\~phone.isd");
    EXPECT_EQ(reader.ReadValue("NIMBRA", "Address Books\\Office", "DisplayName", "<none>"),
              "<none>");
    EXPECT_TRUE(reader.ListSubsections("NIMBRA", "Address Books").empty());
  });
  EXPECT_EQ(reader.ReadValue("NIMBRA", "Address Books\\Office", "Path", ""),
            "C:\\Nimbra\\~phone.isd");
}

TEST(SqliteStore, AGroupThatThrowsLeavesNothing) {
  TestStore test;
  SettingsStore& store = test.Store();
  store.WriteValue("NIMBRA", "Address Books\\Office", "Path", "before");
  EXPECT_THROW(store.WriteGroup([&] {
    store.WriteValue("NIMBRA", "Address Books\\Office", "Path", "during");
    store.WriteValue("NIMBRA", "Address Books\\Home", "Path", "during");
    throw StoreError("the work failed");
  }),
               StoreError);
  SqliteSettingsStore reader(test.Path());
  EXPECT_EQ(reader.ReadValue("NIMBRA", "Address Books\\Office", "Path", ""), "before");
  EXPECT_EQ(reader.ListSubsections("NIMBRA", "Address Books"), std::vector<std::string>{"Office"});
}

// A nested group joins the outer one; one that fails and is caught takes only its own
// writes back.
TEST(SqliteStore, NestedGroupsJoinTheOuterOne) {
  TestStore test;
  SettingsStore& store = test.Store();
  SqliteSettingsStore reader(test.Path());
  store.WriteGroup([&] {
    store.WriteValue("NIMBRA", "A", "Outer", "1");
    store.WriteGroup([&] { store.WriteValue("NIMBRA", "A", "Inner", "2"); });
    EXPECT_EQ(reader.ReadValue("NIMBRA", "A", "Inner", "<none>"), "<none>");
    try {
      store.WriteGroup([&] {
        store.WriteValue("NIMBRA", "A", "Failed", "3");
        throw StoreError("inner work failed");
      });
    } catch (const StoreError&) {
    }
    store.WriteValue("NIMBRA", "A", "After", "4");
  });
  EXPECT_EQ(reader.ReadValue("NIMBRA", "A", "Outer", ""), "1");
  EXPECT_EQ(reader.ReadValue("NIMBRA", "A", "Inner", ""), "2");
  EXPECT_EQ(reader.ReadValue("NIMBRA", "A", "Failed", "<none>"), "<none>");
  EXPECT_EQ(reader.ReadValue("NIMBRA", "A", "After", ""), "4");
}

// Two processes writing groups into one file at the same time: each waits for the other's
// lock instead of failing, and no write is lost.
TEST(SqliteStore, TwoProcessesWritingTheSameFileLoseNothing) {
  TestStore test;
  test.Store().WriteValue("NIMBRA", "Main", "Corvane Wizard", "Yes");  // the file exists
  constexpr int kWriters = 2;
  constexpr int kGroups = 60;
  std::vector<pid_t> writers;
  for (int writer = 0; writer < kWriters; ++writer) {
    const pid_t child = fork();
    if (child == 0) {
      SqliteSettingsStore store(test.Path());
      try {
        for (int group = 0; group < kGroups; ++group) {
          const std::string section =
              "Address Books\\Writer " + std::to_string(writer) + " " + std::to_string(group);
          store.WriteGroup([&] {
            store.WriteValue("NIMBRA", section, "DisplayName", section);
            store.WriteValue("NIMBRA", section, "Path", "C:\\Nimbra\\~phone.isd");
            store.WriteValue("NIMBRA", "Main", "Last writer", std::to_string(writer));
          });
        }
      } catch (const StoreError&) {
        _exit(1);
      }
      _exit(0);
    }
    writers.push_back(child);
  }
  for (pid_t writer : writers) {
    int status = 0;
    waitpid(writer, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  SqliteSettingsStore reader(test.Path());
  EXPECT_EQ(reader.ListSubsections("NIMBRA", "Address Books").size(),
            std::size_t{kWriters * kGroups});
  for (int writer = 0; writer < kWriters; ++writer) {
    for (int group = 0; group < kGroups; ++group) {
      const std::string section =
          "Address Books\\Writer " + std::to_string(writer) + " " + std::to_string(group);
      EXPECT_EQ(reader.ReadValue("NIMBRA", section, "Path", ""), "C:\\Nimbra\\~phone.isd")
          << section;
    }
  }
}

// The one-pass listing with values must give what ListSubsections and a ReadValue per name
// give: every child once, in order, the value of exactly that child.
TEST(SqliteStore, SubsectionsWithValueMatchListAndRead) {
  TestStore test;
  SettingsStore& store = test.Store();
  const char* const sections[] = {"Address Books\\Alpha",     "Address Books\\Alpha\\Deeper",
                                  "Address Books\\Alpha Two", "Address Books\\Bare\\Child",
                                  "Address Books\\beta",      "Address Books\\Gamma]",
                                  "Address Books]",           "Address Booksx\\Other"};
  int serial = 0;
  for (const char* section : sections) {
    store.WriteValue("NIMBRA", section, "Path", "path " + std::to_string(++serial));
  }
  store.WriteValue("NIMBRA", "Address Books\\NoPath", "DisplayName", "NoPath");
  store.DeleteValue("NIMBRA", "Address Books\\beta", "Path");

  auto collect = [&](bool oneQuery) {
    std::vector<std::pair<std::string, std::string>> seen;
    auto visit = [&](std::string_view name, std::string_view value) {
      seen.emplace_back(name, value);
    };
    if (oneQuery) {
      store.VisitSubsectionsWithValue("NIMBRA", "address books", "PATH", "<none>", visit);
    } else {
      store.SettingsStore::VisitSubsectionsWithValue("NIMBRA", "address books", "PATH", "<none>",
                                                     visit);
    }
    return seen;
  };
  const auto expected = collect(false);
  EXPECT_EQ(collect(true), expected);
  EXPECT_EQ(expected.size(), 6u);
}

// The walk with every key's value must give what ListSubsections and the reads of each key
// give: every child once, in order, each key's value of exactly that child, a missing key
// as missing (an empty text is not missing), however the keys are spelt.
TEST(SqliteStore, SubsectionsWithValuesMatchListAndReads) {
  TestStore test;
  SettingsStore& store = test.Store();
  const char* const sections[] = {"Address Books\\Alpha",     "Address Books\\Alpha\\Deeper",
                                  "Address Books\\Alpha Two", "Address Books\\Bare\\Child",
                                  "Address Books\\beta",      "Address Books\\Gamma]",
                                  "Address Books]",           "Address Booksx\\Other"};
  int serial = 0;
  for (const char* section : sections) {
    store.WriteValue("NIMBRA", section, "Path", "path " + std::to_string(++serial));
    if (serial % 2) store.WriteValue("NIMBRA", section, "DisplayName", section);
  }
  store.WriteValue("NIMBRA", "Address Books\\NoPath", "DisplayName", "NoPath");
  store.WriteValue("NIMBRA", "Address Books\\Gamma]", "EmailField", "");
  store.DeleteValue("NIMBRA", "Address Books\\beta", "Path");

  using Seen = std::vector<std::pair<std::string, std::vector<std::optional<std::string>>>>;
  auto collect = [&](bool walk) {
    Seen seen;
    auto visit = [&](std::string_view name,
                     const std::vector<std::optional<std::string_view>>& values) {
      std::vector<std::optional<std::string>> copied;
      for (const auto& value : values) {
        copied.push_back(value ? std::optional<std::string>(*value) : std::nullopt);
      }
      seen.emplace_back(name, copied);
    };
    const std::vector<std::string> keys = {"PATH", "displayname", "EmailField", "Missing"};
    if (walk) {
      store.VisitSubsectionsWithValues("NIMBRA", "address books", keys, visit);
    } else {
      store.SettingsStore::VisitSubsectionsWithValues("NIMBRA", "address books", keys, visit);
    }
    return seen;
  };
  const Seen expected = collect(false);
  EXPECT_EQ(collect(true), expected);
  ASSERT_EQ(expected.size(), 6u);
  EXPECT_EQ(expected[0].first, "Alpha");
  EXPECT_EQ(expected[0].second, (std::vector<std::optional<std::string>>{
                                    "path 1", "Address Books\\Alpha", std::nullopt, std::nullopt}));
  EXPECT_EQ(expected[4].first, "Gamma]");
  EXPECT_EQ(expected[4].second,
            (std::vector<std::optional<std::string>>{"path 6", std::nullopt, "", std::nullopt}));
}

struct StorePathCase {
  const char* name;
  const char* xdgConfigHome;  // nullptr: unset
  const char* home;
  const char* expected;  // nullptr: below the account's home as the system records it
};

const StorePathCase kStorePaths[] = {
    {"XdgConfigHome", "/srv/config", "/home/someone", "/srv/config/corvane/settings.sqlite3"},
    {"Unset", nullptr, "/home/someone", "/home/someone/.config/corvane/settings.sqlite3"},
    {"Empty", "", "/home/someone", "/home/someone/.config/corvane/settings.sqlite3"},
    {"RelativeIsIgnored", "config", "/home/someone",
     "/home/someone/.config/corvane/settings.sqlite3"},
    // Not below the folder the program happens to start in.
    {"RelativeHome", nullptr, "someone", nullptr},
    {"EmptyHome", nullptr, "", nullptr},
};

// Sets HOME and XDG_CONFIG_HOME (nullptr: unset) for one test and puts them back after.
class Environment {
 public:
  Environment(const char* home, const char* config) {
    for (auto& [name, saved] : saved_) {
      const char* value = std::getenv(name);
      saved = value ? std::optional<std::string>(value) : std::nullopt;
    }
    Set("HOME", home);
    Set("XDG_CONFIG_HOME", config);
  }
  ~Environment() {
    for (const auto& [name, saved] : saved_) Set(name, saved ? saved->c_str() : nullptr);
  }
  Environment(const Environment&) = delete;
  Environment& operator=(const Environment&) = delete;

 private:
  static void Set(const char* name, const char* value) {
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  std::pair<const char*, std::optional<std::string>> saved_[2] = {{"HOME", {}},
                                                                  {"XDG_CONFIG_HOME", {}}};
};

class DefaultStorePath : public ::testing::TestWithParam<StorePathCase> {};

TEST_P(DefaultStorePath, FollowsXdg) {
  const Environment environment(GetParam().home, GetParam().xdgConfigHome);
  const passwd* account = getpwuid(getuid());
  ASSERT_NE(account, nullptr);
  const std::string expected =
      GetParam().expected ? GetParam().expected
                          : std::string(account->pw_dir) + "/.config/corvane/settings.sqlite3";
  EXPECT_EQ(DefaultSettingsStorePath(), expected);
}

INSTANTIATE_TEST_SUITE_P(Environment, DefaultStorePath, ::testing::ValuesIn(kStorePaths),
                         [](const auto& info) { return std::string(info.param.name); });

// The user's store makes its own folders inside the home or XDG_CONFIG_HOME, but never that
// folder itself: a missing one is a fault of the environment, and as root it would be made
// anywhere.
struct MissingHomeCase {
  const char* name;
  bool asXdgConfigHome;
};

class MissingHome : public ::testing::TestWithParam<MissingHomeCase> {};

TEST_P(MissingHome, IsNeverCreated) {
  TempFolder folder;
  const std::string missing = folder.Path() + "/missing";
  const Environment environment(
      GetParam().asXdgConfigHome ? folder.Path().c_str() : missing.c_str(),
      GetParam().asXdgConfigHome ? missing.c_str() : nullptr);
  const std::unique_ptr<SettingsStore> store = OpenUserSettingsStore();
  try {
    store->WriteValue("NIMBRA", "Main", "Corvane Wizard", "No");
    ADD_FAILURE() << "written below a folder that does not exist";
  } catch (const StoreError& error) {
    EXPECT_TRUE(Mentions(error.what(), missing + " does not exist")) << error.what();
  }
  EXPECT_FALSE(fs::exists(missing));
  EXPECT_EQ(store->ReadValue("NIMBRA", "Main", "Corvane Wizard", "Yes"), "Yes");
}

TEST_P(MissingHome, TheStoresOwnFoldersAreMadeInsideAnExistingOne) {
  TempFolder folder;
  const std::string home = folder.Path() + "/home";
  fs::create_directory(home);
  const Environment environment(GetParam().asXdgConfigHome ? folder.Path().c_str() : home.c_str(),
                                GetParam().asXdgConfigHome ? home.c_str() : nullptr);
  OpenUserSettingsStore()->WriteValue("NIMBRA", "Main", "Corvane Wizard", "No");
  const std::string file =
      home + (GetParam().asXdgConfigHome ? "" : "/.config") + "/corvane/settings.sqlite3";
  EXPECT_TRUE(fs::is_regular_file(file)) << file;
  EXPECT_EQ(OpenSqliteSettingsStore(file)->ReadValue("NIMBRA", "Main", "Corvane Wizard", ""), "No");
}

INSTANTIATE_TEST_SUITE_P(Folders, MissingHome,
                         ::testing::Values(MissingHomeCase{"Home", false},
                                           MissingHomeCase{"XdgConfigHome", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Another program holding the store, as a connection of its own holds it: the first way
// lets others read but not write, the second lets nobody in.
struct LockCase {
  const char* name;
  const char* sql;
  bool readsWait;
};

const LockCase kLocks[] = {
    {"BeginExclusive", "BEGIN EXCLUSIVE", false},
    {"ExclusiveLockingMode", "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE", true},
};

class LockedStore : public ::testing::TestWithParam<LockCase> {
 protected:
  void SetUp() override {
    SqliteSettingsStore(path_).WriteValue("NIMBRA", "Address Books\\Before", "Path", "~phone.isd");
    SetStoreWaitObserver([this](const StoreWait& wait) { waits_.push_back(wait); });
    store_.SetWaitLimit(std::chrono::milliseconds(300));
  }
  void Lock() {
    ASSERT_EQ(sqlite3_open(path_.c_str(), &holder_), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder_, GetParam().sql, nullptr, nullptr, nullptr), SQLITE_OK);
  }
  void TearDown() override {
    SetStoreWaitObserver({});
    Release();
  }
  void Release() {
    sqlite3_close(holder_);
    holder_ = nullptr;
  }

  TempFolder folder_;
  std::string path_ = folder_.Path() + "/settings.sqlite3";
  sqlite3* holder_ = nullptr;
  std::vector<StoreWait> waits_;
  SqliteSettingsStore store_{path_};
};

TEST_P(LockedStore, IsReportedAsBusyAndWrittenOnceTheLockIsGone) {
  Lock();
  SqliteSettingsStore& store = store_;
  const std::string problem = store.Problem();
  const std::vector<std::string> listed = store.ListSubsections("NIMBRA", "Address Books");
  if (GetParam().readsWait) {
    // Nothing read past the lock: no list, and the reason instead of it.
    EXPECT_TRUE(Mentions(problem, "another program keeps the store locked")) << problem;
    EXPECT_TRUE(listed.empty());
    EXPECT_TRUE(store.Locked());
  } else {
    EXPECT_EQ(problem, "");
    EXPECT_EQ(listed, std::vector<std::string>{"Before"});
  }
  try {
    store.WriteValue("NIMBRA", "Address Books\\During", "Path", "~phone.isd");
    ADD_FAILURE() << "written past another program's lock";
  } catch (const StoreError& error) {
    EXPECT_TRUE(Mentions(error.what(), "another program keeps the store locked")) << error.what();
    EXPECT_FALSE(Mentions(error.what(), "read-only")) << error.what();
  }
  // Every wait was told, began before it went on and ended; none went far past the limit.
  ASSERT_FALSE(waits_.empty());
  EXPECT_EQ(waits_.front().phase, StoreWait::Phase::Began);
  EXPECT_TRUE(Mentions(waits_.front().what, path_)) << waits_.front().what;
  EXPECT_EQ(waits_.back().phase, StoreWait::Phase::Ended);
  for (const StoreWait& wait : waits_) EXPECT_LT(wait.waited, std::chrono::milliseconds(2000));

  Release();
  store.WriteValue("NIMBRA", "Address Books\\After", "Path", "~phone.isd");
  EXPECT_EQ(store.Problem(), "");
  EXPECT_FALSE(store.Locked());
  EXPECT_EQ(store.ListSubsections("NIMBRA", "Address Books"),
            (std::vector<std::string>{"After", "Before"}));
}

// One action of the user is several calls (the values of a reference): once one has waited
// its time and given up, the calls right after it look once more instead of each waiting as
// long again; a call later on (the user's Retry) waits in full again.
TEST_P(LockedStore, CallsRightAfterOneThatGaveUpDoNotWaitAsLongAgain) {
  Lock();
  store_.SetWaitLimit(std::chrono::milliseconds(600));
  auto longestWait = [&](const std::function<void()>& call) {
    waits_.clear();
    try {
      call();
    } catch (const StoreError&) {
    }
    std::chrono::milliseconds longest{0};
    for (const StoreWait& wait : waits_) longest = std::max(longest, wait.waited);
    return longest;
  };
  auto write = [&](const char* name) {
    return [this, name] { store_.WriteValue("NIMBRA", name, "Path", "~phone.isd"); };
  };
  EXPECT_GE(longestWait(write("Address Books\\First")), std::chrono::milliseconds(500));
  for (const char* name : {"Address Books\\Second", "Address Books\\Third"}) {
    EXPECT_LT(longestWait(write(name)), std::chrono::milliseconds(300)) << name;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  EXPECT_GE(longestWait(write("Address Books\\Later")), std::chrono::milliseconds(500));
}

INSTANTIATE_TEST_SUITE_P(Ways, LockedStore, ::testing::ValuesIn(kLocks),
                         [](const auto& info) { return std::string(info.param.name); });

// A store already open when another program takes the lock. With the write-ahead log our
// open connection keeps the lock that shuts readers out from being taken; with the rollback
// journal (a file system without shared memory) BEGIN EXCLUSIVE shuts every reader out.
// Then every kind of read says that its default or its list is not the store's, and the
// first read after the lock is right again.
TEST(SqliteStore, AReadThatMeetsAnotherProgramsLockSaysItFailed) {
  TempFolder folder;
  const std::string path = folder.Path() + "/settings.sqlite3";
  SqliteSettingsStore(path).WriteValue("NIMBRA", "Address Books\\Before", "Path", "~phone.isd");
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &holder), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(holder, "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr),
            SQLITE_OK);
  SqliteSettingsStore store(path);
  store.SetWaitLimit(std::chrono::milliseconds(200));
  ASSERT_EQ(store.ReadValue("NIMBRA", "Address Books\\Before", "Path", ""), "~phone.isd");
  ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

  using Read = std::function<std::string()>;
  const std::pair<const char*, Read> reads[] = {
      {"read", [&] { return store.ReadValue("NIMBRA", "Address Books\\Before", "Path", ""); }},
      {"list",
       [&] {
         std::string names;
         for (const std::string& name : store.ListSubsections("NIMBRA", "Address Books"))
           names += name + ";";
         return names;
       }},
      {"visit",
       [&] {
         std::string seen;
         store.VisitSubsectionsWithValue("NIMBRA", "Address Books", "Path", "",
                                         [&](std::string_view name, std::string_view value) {
                                           seen +=
                                               std::string(name) + "=" + std::string(value) + ";";
                                         });
         return seen;
       }},
  };
  for (const auto& [name, read] : reads) {
    SCOPED_TRACE(name);
    EXPECT_EQ(read(), "");
    EXPECT_TRUE(Mentions(store.Problem(), "another program keeps the store locked"))
        << store.Problem();
    EXPECT_TRUE(store.Locked());
  }
  sqlite3_close(holder);
  for (const auto& [name, read] : reads) {
    SCOPED_TRACE(name);
    EXPECT_NE(read(), "");
    EXPECT_EQ(store.Problem(), "");
    EXPECT_FALSE(store.Locked());
  }
}

// A reader made ahead lists what the store lists, over its own connection and on another
// thread; a store smaller than where that pays gives none; another program's lock fails the
// reader at once, telling no observer, instead of waiting the store's limit.
TEST(SqliteStore, AReaderAheadListsAsTheStoreDoesNeverWaitsAndIsOnlyForALargeFile) {
  TempFolder folder;
  const std::string path = folder.Path() + "/settings.sqlite3";
  auto visited = [](const SettingsStore& from) {
    std::string seen;
    from.VisitSubsectionsWithValue("NIMBRA", "Address Books", "Path", "-",
                                   [&](std::string_view name, std::string_view value) {
                                     seen += std::string(name) + "=" + std::string(value) + ";";
                                   });
    return seen;
  };
  {
    SqliteSettingsStore store(path);
    EXPECT_EQ(store.OpenReaderAhead(), nullptr) << "no file yet";
    for (const char* name : {"Office", "Home", "Club"}) {
      store.WriteValue("NIMBRA", std::string("Address Books\\") + name, "Path", name);
    }
    EXPECT_EQ(store.OpenReaderAhead(), nullptr) << "a small file";
    store.SetReadAheadFrom(0);
    std::unique_ptr<SettingsStore> reader = store.OpenReaderAhead();
    ASSERT_NE(reader, nullptr);
    std::string aheadSeen;
    std::thread([&] { aheadSeen = visited(*reader); }).join();
    EXPECT_EQ(aheadSeen, "Club=Club;Home=Home;Office=Office;");
    EXPECT_EQ(aheadSeen, visited(store));
  }

  std::vector<StoreWait> waits;
  SetStoreWaitObserver([&](const StoreWait& wait) { waits.push_back(wait); });
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &holder), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(holder, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE", nullptr,
                         nullptr, nullptr),
            SQLITE_OK);
  SqliteSettingsStore store(path);
  store.SetReadAheadFrom(0);
  std::unique_ptr<SettingsStore> locked = store.OpenReaderAhead();
  ASSERT_NE(locked, nullptr);
  const auto began = std::chrono::steady_clock::now();
  EXPECT_EQ(visited(*locked), "");
  EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(5));
  EXPECT_TRUE(Mentions(locked->Problem(), "another program keeps the store locked"))
      << locked->Problem();
  EXPECT_TRUE(waits.empty());
  SetStoreWaitObserver({});
  sqlite3_close(holder);
  EXPECT_EQ(visited(*locked), "Club=Club;Home=Home;Office=Office;");
}

}  // namespace
}  // namespace corvane
