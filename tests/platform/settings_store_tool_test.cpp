// corvane-settings as scripts use it: each command, its output and its exit status.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "settings_store_test_support.h"

namespace corvane {
namespace {

// Runs the command-line tool as a separate process and compares its exit status and merged output
// with what scripts rely on. RunTool joins the arguments into one shell command, each made literal
// by Quoted, and collects the output until the tool ends. Commands within a test share state only
// through the store file they name with --store, which lies in that test's own temporary folder.
// The table-driven test runs preparatory commands in order before the one it checks; the other
// tests first make the store unreachable, unreadable or locked. Status 0 is expected for success,
// 1 for a command that fails, 2 for wrong usage.
struct Result {
  int status;
  std::string output;  // standard output and standard error together
};

// Within single quotes the shell leaves spaces, backslashes and dollar signs alone. A quote in the
// text closes the string, adds an escaped quote and reopens it, so it's becomes 'it'\''s'. Empty
// text becomes '' and still counts as an argument.
std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

Result RunTool(const std::vector<std::string>& arguments) {
  std::string command = CORVANE_SETTINGS_TOOL;
  for (const std::string& argument : arguments) command += " " + Quoted(argument);
  // A pipe opened for reading carries standard output only; without the redirection the error
  // texts would bypass the checks.
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  Result result{-1, {}};
  std::array<char, 512> buffer{};
  std::size_t got = 0;
  // Reading to the end comes before pclose, so a tool with much output can finish writing. The
  // buffer has no terminator, hence the explicit count: 700 bytes arrive as 512 and then 188.
  while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
    result.output.append(buffer.data(), got);
  const int status = pclose(pipe);
  // pclose returns a wait status, not the exit code. -1 means the shell itself did not exit
  // normally; a shell that outlives a killed tool reports 128 plus the signal number. Neither
  // matches an expected status.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

struct ToolCase {
  // Becomes the end of the test's name, so it must be unique and made of letters and digits.
  const char* name;
  std::vector<std::vector<std::string>> before;  // commands run first, each must succeed
  std::vector<std::string> command;
  int status;
  std::string output;  // expected exactly on success, contained on failure
};

// Rows are independent, as each gets a new store. The first reads with different letter case than
// it wrote; the list row writes b Office before A Home and expects them sorted.
const ToolCase kToolCases[] = {
    {"ReadGivesTheWrittenValue",
     {{"write", "NIMBRA", "Settings", "DefaultFolder", "/srv/phone books"}},
     {"read", "nimbra", "SETTINGS", "defaultfolder"},
     0,
     "/srv/phone books\n"},
    {"ReadOfAMissingKeyGivesTheDefault",
     {},
     {"read", "NIMBRA", "Main", "Corvane Wizard", "Yes"},
     0,
     "Yes\n"},
    {"ListGivesOneNamePerLine",
     {{"write", "NIMBRA", "Address Books\\b Office", "Path", "x"},
      {"write", "NIMBRA", "Address Books\\A Home", "Path", "y"}},
     {"list", "NIMBRA", "Address Books"},
     0,
     "A Home\nb Office\n"},
    {"DeleteSectionTakesTheSubtree",
     {{"write", "NIMBRA", "Address Books\\Office\\Inner", "Path", "x"},
      {"write", "NIMBRA", "Address Books\\Home", "Path", "y"},
      {"delete-section", "NIMBRA", "Address Books\\Office"}},
     {"list", "NIMBRA", "Address Books"},
     0,
     "Home\n"},
    {"DeleteValue",
     {{"write", "NIMBRA", "Main", "Corvane Wizard", "No"},
      {"delete-value", "NIMBRA", "Main", "Corvane Wizard"}},
     {"read", "NIMBRA", "Main", "Corvane Wizard", "gone"},
     0,
     "gone\n"},
    {"ARefusedSectionFails",
     {{"write", "NIMBRA", "Address Books\\Office", "Path", "x"}},
     {"delete-section", "NIMBRA", "Address Books\\"},
     1,
     "must not end with a backslash"},
    {"UnknownCommand", {}, {"rename", "NIMBRA", "Main"}, 2, "usage:"},
    {"MissingArgument", {}, {"write", "NIMBRA", "Main", "Corvane Wizard"}, 2, "usage:"},
};

class SettingsTool : public ::testing::TestWithParam<ToolCase> {};

TEST_P(SettingsTool, RunsCommands) {
  testing::TempFolder folder;
  const std::string store = folder.Path() + "/config/corvane/settings.sqlite3";
  // The tool does not make the store's folder, so without this step even the first write would
  // fail.
  std::filesystem::create_directories(folder.Path() + "/config/corvane");
  // Takes the list by value because the table is constant; the option goes ahead of the command's
  // name.
  auto withStore = [&](std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"--store", store});
    return arguments;
  };
  for (const auto& before : GetParam().before) {
    const Result result = RunTool(withStore(before));
    // Stops at a failed preparation, which could otherwise go unnoticed: DeleteValue would still
    // print gone if its write had failed.
    ASSERT_EQ(result.status, 0) << result.output;
  }
  const Result result = RunTool(withStore(GetParam().command));
  EXPECT_EQ(result.status, GetParam().status) << result.output;
  if (GetParam().status == 0) {
    EXPECT_EQ(result.output, GetParam().output);
  } else {
    EXPECT_NE(result.output.find(GetParam().output), std::string::npos) << result.output;
  }
}

INSTANTIATE_TEST_SUITE_P(Commands, SettingsTool, ::testing::ValuesIn(kToolCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A store named in a folder that does not exist is an error for every command, which makes
// no folder: the folder may be mistyped.
TEST(SettingsToolErrors, AStoreInAMissingFolderFailsNamingTheFolder) {
  testing::TempFolder folder;
  // Two missing levels, so the check at the end notices if even the upper one was made.
  const std::string missing = folder.Path() + "/nonexistent/dir";
  const std::string store = missing + "/s.sqlite3";
  for (const std::vector<std::string>& command :
       {std::vector<std::string>{"write", "NIMBRA", "Main", "Corvane Wizard", "No"},
        std::vector<std::string>{"read", "NIMBRA", "Main", "Corvane Wizard", "Yes"},
        std::vector<std::string>{"list", "NIMBRA", "Address Books"}}) {
    SCOPED_TRACE(command.front());
    std::vector<std::string> arguments{"--store", store};
    arguments.insert(arguments.end(), command.begin(), command.end());
    const Result result = RunTool(arguments);
    EXPECT_EQ(result.status, 1);
    // The exact comparison also shows that read did not fall back to its default, Yes.
    EXPECT_EQ(result.output, "corvane-settings: The folder " + missing + " of the settings store " +
                                 store + " does not exist.\n");
  }
  EXPECT_FALSE(std::filesystem::exists(folder.Path() + "/nonexistent"));
}

// A store it cannot use is an error for every command, never an empty store.
TEST(SettingsToolErrors, AnUnusableStoreFailsNamingTheFile) {
  testing::TempFolder folder;
  const std::string store = folder.Path() + "/settings.sqlite3";
  // The temporary stream closes the file at the end of this statement, before the tool opens it.
  std::ofstream(store) << "not a database, but somebody's notes\n";
  for (const std::vector<std::string>& command :
       {std::vector<std::string>{"read", "NIMBRA", "Main", "Corvane Wizard", "Yes"},
        std::vector<std::string>{"write", "NIMBRA", "Main", "Corvane Wizard", "No"}}) {
    std::vector<std::string> arguments{"--store", store};
    arguments.insert(arguments.end(), command.begin(), command.end());
    const Result result = RunTool(arguments);
    EXPECT_EQ(result.status, 1) << result.output;
    EXPECT_NE(result.output.find(store), std::string::npos) << result.output;
  }
}

// A store that another program keeps locked: no list printed as the store's, the reason
// instead, after a wait the tool announces and ends.
TEST(SettingsToolLockedStore, FailsWithTheReasonInsteadOfAList) {
  testing::TempFolder folder;
  const std::string store = folder.Path() + "/settings.sqlite3";
  ASSERT_EQ(RunTool({"--store", store, "write", "NIMBRA", "Address Books\\A", "Path", "x"}).status,
            0);
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(store.c_str(), &holder), SQLITE_OK);
  // BEGIN EXCLUSIVE takes the lock at once instead of at the first write. The locking mode shuts
  // out readers too, which a store in write-ahead mode would otherwise admit.
  ASSERT_EQ(sqlite3_exec(holder, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE", nullptr,
                         nullptr, nullptr),
            SQLITE_OK);
  const Result listed = RunTool({"--store", store, "list", "NIMBRA", "Address Books"});
  // Closing rolls the transaction back and frees the lock, which the last list needs.
  sqlite3_close(holder);
  EXPECT_EQ(listed.status, 1) << listed.output;
  EXPECT_NE(listed.output.find("waiting: another program keeps the settings store"),
            std::string::npos)
      << listed.output;
  EXPECT_NE(listed.output.find("another program keeps the store locked"), std::string::npos)
      << listed.output;
  // The newlines keep an A inside the messages from counting as a listed name.
  EXPECT_EQ(listed.output.find("\nA\n"), std::string::npos) << listed.output;
  // Shows that the entry was there all along, so only the lock kept it from being listed.
  EXPECT_EQ(RunTool({"--store", store, "list", "NIMBRA", "Address Books"}).output, "A\n");
}

}  // namespace
}  // namespace corvane
