// The portable store between processes: a writer killed at random moments, a reader that
// never stops while references come and go, and two Corvane processes writing one store.
// The other processes are store_helper, which goes through the same store code as the
// program.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/settings_store.h"
#include "reliability/child_process.h"
#include "reliability/files.h"
#include "reliability/reference_values.h"
#include "store/reference_store.h"

namespace corvane::testing {
namespace {

using namespace std::chrono_literals;

const std::string kHelper = RELIABILITY_STORE_HELPER;

std::vector<std::string> LinesAfter(const std::vector<std::string>& lines,
                                    const std::string& prefix) {
  std::vector<std::string> found;
  for (const std::string& line : lines) {
    if (line.rfind(prefix, 0) == 0) found.push_back(line.substr(prefix.size()));
  }
  return found;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += "\n  " + line;
  return text;
}

std::string IntegrityCheck(const std::string& path) {
  sqlite3* db = nullptr;
  std::string result = "cannot open";
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* check = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr) == SQLITE_OK &&
        sqlite3_step(check) == SQLITE_ROW) {
      result = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
    }
    sqlite3_finalize(check);
  }
  sqlite3_close(db);
  return result;
}

// The store opens as the program opens it; every name in saved is there, whole; every other
// reference is whole or has no value at all. Returns the whole references.
std::set<std::string> CheckStore(const std::string& path, const std::set<std::string>& saved) {
  std::set<std::string> whole;
  const std::unique_ptr<SettingsStore> store = OpenSqliteSettingsStore(path);
  EXPECT_EQ(store->Problem(), "");
  EXPECT_EQ(IntegrityCheck(path), "ok");
  ReferenceStore references(*store);
  for (const std::string& name : store->ListSubsections(kApplication, kAddressBooks)) {
    const ReferenceSettings values = references.ReadReference(name);
    if (!TagOfWholeReference(name, values).empty() || NumberOfWholeReference(name, values) >= 0) {
      whole.insert(name);
    } else {
      EXPECT_TRUE(NoValueAtAll(values)) << "half a reference: " << name;
    }
  }
  for (const std::string& name : saved) EXPECT_TRUE(whole.count(name)) << "lost: " << name;
  return whole;
}

// A writer saves references one by one, as the editor's Apply or the wizard's Finish saves
// them, and is killed at a random moment: right after a save was reported, or after a random
// time, which catches it anywhere, at its start, in a transaction or between two. The first
// rounds create the file.
class StoreUnderKill : public ::testing::TestWithParam<const char*> {};

TEST_P(StoreUnderKill, KeepsEverySavedReferenceWholeAndNoHalfOne) {
  const char* seedText = std::getenv("CORVANE_KILL_SEED");
  const unsigned seed = seedText ? static_cast<unsigned>(std::strtoul(seedText, nullptr, 10))
                                 : std::random_device{}();
  SCOPED_TRACE("CORVANE_KILL_SEED=" + std::to_string(seed));
  std::mt19937 random(seed);

  TempFolder folder;
  const std::string path = folder.File("corvane/settings.sqlite3");
  // A store named by its file makes no folder; the user's own folder is there already.
  std::filesystem::create_directory(folder.File("corvane"));
  std::set<std::string> saved;
  constexpr int kKills = 50;
  for (int round = 0; round < kKills; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    ChildProcess writer(
        {kHelper, "write", path, "Round " + std::to_string(round), "0", GetParam()});
    if (round % 2 == 0) {
      const auto delay =
          std::chrono::microseconds(std::uniform_int_distribution<int>(0, 30000)(random));
      const auto deadline = std::chrono::steady_clock::now() + delay;
      while (std::chrono::steady_clock::now() < deadline) writer.Pump(1ms);
    } else {
      const int saves = std::uniform_int_distribution<int>(1, 12)(random);
      const std::string last = "saved " + NumberedName("Round " + std::to_string(round), saves - 1);
      ASSERT_TRUE(writer.WaitForLine(last, 20s)) << Joined(writer.Lines());
    }
    writer.Kill();
    writer.Wait();
    EXPECT_TRUE(LinesAfter(writer.Lines(), "error: ").empty()) << Joined(writer.Lines());
    for (const std::string& name : LinesAfter(writer.Lines(), "saved ")) saved.insert(name);
    if (!std::filesystem::exists(path)) {
      ASSERT_TRUE(saved.empty());
      continue;
    }
    CheckStore(path, saved);
    if (::testing::Test::HasFailure()) return;
  }
  EXPECT_GT(saved.size(), std::size_t{kKills / 2}) << "the writers hardly saved anything";
}

INSTANTIATE_TEST_SUITE_P(Saves, StoreUnderKill, ::testing::Values("editor", "wizard"),
                         [](const auto& info) { return std::string(info.param); });

// Corvane's store code saves 1,000 references and deletes every other one while another
// process reads all of them, pass after pass, each pass in one snapshot of the file.
TEST(StoreWithAReader, NeverShowsHalfAReferenceAndEndsWithTheSurvivors) {
  TempFolder folder;
  const std::string path = folder.File("settings.sqlite3");
  const std::unique_ptr<SettingsStore> store = OpenSqliteSettingsStore(path);
  ReferenceStore references(*store);
  references.WriteWizardPreference("Yes");  // the reader finds a store from its first pass

  ChildProcess reader({kHelper, "read", path});
  ASSERT_TRUE(reader.WaitForLine("ready", 30s)) << Joined(reader.Lines());
  constexpr int kReferences = 1000;
  std::set<std::string> survivors;
  for (int n = 0; n < kReferences; ++n) {
    references.WriteEditorReference(TaggedReference(NumberedName("Reference", n)));
    if (n % 2 == 1) survivors.insert(NumberedName("Reference", n));
    reader.Pump(0ms);
  }
  for (int n = 0; n < kReferences; n += 2) {
    references.DeleteReference(NumberedName("Reference", n));
    reader.Pump(0ms);
  }
  reader.CloseInput();
  ASSERT_TRUE(reader.WaitForLine("end", 60s)) << Joined(reader.Lines());
  EXPECT_TRUE(reader.ExitedWith(0)) << Joined(LinesAfter(reader.Lines(), "violation: "));

  const std::vector<std::string> listed = LinesAfter(reader.Lines(), "listed ");
  EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()), survivors);
  EXPECT_EQ(listed.size(), survivors.size());
  // The reader must have read while the writes went on, not only before and after them.
  const std::vector<std::string> summary = LinesAfter(reader.Lines(), "passes ");
  ASSERT_EQ(summary.size(), 1u);
  const int states = std::atoi(summary[0].substr(summary[0].find("states ") + 7).c_str());
  const int last = std::atoi(summary[0].substr(summary[0].find("last ") + 5).c_str());
  EXPECT_GT(states, 2) << summary[0];
  EXPECT_EQ(last, kReferences / 2) << summary[0];
}

// Two Corvane processes start on a store that does not exist yet and save references at the
// same time, each also saving one reference that both write. Each waits for the other's
// transactions instead of failing; nothing is lost; the shared reference is all of one save.
TEST(TwoInstances, WritingOneStoreAtOnceLoseNothingAndFailNothing) {
  constexpr int kRounds = 3;
  constexpr int kSaves = 40;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    TempFolder folder;
    const std::string path = folder.File("corvane/settings.sqlite3");
    std::filesystem::create_directory(folder.File("corvane"));
    ChildProcess first({kHelper, "write", path, "First", std::to_string(kSaves), "shared"});
    ChildProcess second({kHelper, "write", path, "Second", std::to_string(kSaves), "shared"});
    EXPECT_TRUE(first.ExitedWith(0)) << Joined(first.Lines());
    EXPECT_TRUE(second.ExitedWith(0)) << Joined(second.Lines());

    std::set<std::string> saved;
    for (ChildProcess* writer : {&first, &second}) {
      const std::vector<std::string> names = LinesAfter(writer->Lines(), "saved ");
      EXPECT_EQ(names.size(), std::size_t{kSaves});
      saved.insert(names.begin(), names.end());
    }
    const std::set<std::string> whole = CheckStore(path, saved);
    EXPECT_EQ(whole.size(), std::size_t{2 * kSaves + 1});

    const std::unique_ptr<SettingsStore> store = OpenSqliteSettingsStore(path);
    const std::string tag = TagOfWholeReference(
        kSharedReference, ReferenceStore(*store).ReadReference(kSharedReference));
    // Whichever process saved it last, it saved its own last tag.
    EXPECT_TRUE(tag == NumberedName("First", kSaves - 1) ||
                tag == NumberedName("Second", kSaves - 1))
        << tag;
  }
}

// Another program holds the store's write lock for a while: a save waits for it and then
// goes through, instead of failing or being dropped.
TEST(TwoInstances, ASaveWaitsWhileAnotherProcessHoldsTheStore) {
  TempFolder folder;
  const std::string path = folder.File("settings.sqlite3");
  OpenSqliteSettingsStore(path)->WriteValue(kApplication, kMainSection, kWizardPreferenceKey, "No");

  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &holder), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  ChildProcess writer({kHelper, "write", path, "Waiting", "3"});
  std::this_thread::sleep_for(1500ms);
  writer.Pump(0ms);
  EXPECT_TRUE(writer.Lines().empty()) << Joined(writer.Lines());
  ASSERT_EQ(sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(holder);

  EXPECT_TRUE(writer.ExitedWith(0)) << Joined(writer.Lines());
  const std::vector<std::string> names = LinesAfter(writer.Lines(), "saved ");
  CheckStore(path, std::set<std::string>(names.begin(), names.end()));
  EXPECT_EQ(names.size(), 3u);
}

}  // namespace
}  // namespace corvane::testing
