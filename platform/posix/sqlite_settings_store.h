#pragma once

// The portable settings store: one SQLite database file that behaves as the registry does
// for Corvane's names (see the schema in sqlite_settings_store.cpp). One object is used
// from one thread at a time; other objects and other processes may use the same file.

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/settings_store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace corvane {

class SqliteSettingsStore final : public SettingsStore {
 public:
  // Opens nothing yet: a store file that does not exist is created, with its folders, by
  // the first write, and reads before that give the callers' defaults. With createBelow,
  // only folders inside that folder are created, and it must exist.
  explicit SqliteSettingsStore(std::string path, std::string createBelow = {});
  ~SqliteSettingsStore() override;
  SqliteSettingsStore(const SqliteSettingsStore&) = delete;
  SqliteSettingsStore& operator=(const SqliteSettingsStore&) = delete;

  std::string ReadValue(const std::string& application, const std::string& section,
                        const std::string& key, const std::string& defaultValue) const override;
  void WriteValue(const std::string& application, const std::string& section,
                  const std::string& key, const std::string& value) override;
  void DeleteValue(const std::string& application, const std::string& section,
                   const std::string& key) override;
  void DeleteSection(const std::string& application, const std::string& section) override;
  std::vector<std::string> ListSubsections(const std::string& application,
                                           const std::string& section) const override;
  void VisitSubsectionsWithValue(
      const std::string& application, const std::string& section, const std::string& key,
      const std::string& defaultValue,
      const std::function<void(std::string_view name, std::string_view value)>& visit)
      const override;
  void VisitSubsectionsWithValues(
      const std::string& application, const std::string& section,
      const std::vector<std::string>& keys,
      const std::function<void(std::string_view name,
                               const std::vector<std::optional<std::string_view>>& values)>& visit)
      const override;
  void WriteGroup(const std::function<void()>& work) override;
  std::string Problem() const override;
  bool Locked() const override;
  // Only for a file of at least SetReadAheadFrom's bytes (8 MiB unless set: some 6,000
  // references, whose listing takes a few milliseconds).
  std::unique_ptr<SettingsStore> OpenReaderAhead() const override;

  const std::string& Path() const { return path_; }

  // How long one call waits for another program's lock before it fails (10 s unless set); a
  // call within half a second of one that gave up looks only once more.
  void SetWaitLimit(std::chrono::milliseconds limit) { waitLimit_ = limit; }
  void SetReadAheadFrom(std::uintmax_t bytes) { readAheadFrom_ = bytes; }

 private:
  enum Statement {
    kReadValue,
    kListChildren,
    kValuesBelow,
    kAddSection,
    kWriteValue,
    kDeleteValue,
    kDeleteValues,
    kDeleteSections,
    kStatementCount
  };

  // Spans one public call: a wait that began in it ends, for the observer, when it returns.
  class WaitScope {
   public:
    explicit WaitScope(const SqliteSettingsStore& store);
    ~WaitScope();
    WaitScope(const WaitScope&) = delete;
    WaitScope& operator=(const WaitScope&) = delete;

   private:
    const SqliteSettingsStore& store_;
  };
  static int OnBusy(void* store, int attempt);
  bool LocationWritable() const;
  bool Busy() const;
  void ReadFailed(const char* doing) const;

  bool OpenForReading() const;
  void OpenForWriting();
  bool Open(int flags, bool immutable = false) const;
  std::string Validate() const;
  void EnsureSchema();
  void Close() const;
  sqlite3_stmt* Prepared(Statement statement) const;
  void Execute(const char* sql, const char* doing);
  void InWriteTransaction(const char* doing, const std::function<void()>& work);
  [[noreturn]] void Fail(const char* doing, int code) const;

  std::string path_;
  std::string createBelow_;
  mutable sqlite3* db_ = nullptr;
  mutable std::array<sqlite3_stmt*, kStatementCount> statements_{};
  mutable std::string problem_;
  mutable std::string readProblem_;  // the last read's failure, when it failed
  mutable int openCode_ = 0;         // SQLite's code for the last open that failed
  mutable int readCode_ = 0;         // SQLite's code for the last read that failed
  std::chrono::milliseconds waitLimit_{10000};
  std::uintmax_t readAheadFrom_ = 8u << 20;
  // A reader ahead's: no busy handler, so no wait and nobody told.
  bool quiet_ = false;
  mutable int scopeDepth_ = 0;
  mutable std::optional<std::chrono::steady_clock::time_point> waitBegan_;
  mutable std::optional<std::chrono::steady_clock::time_point> gaveUpAt_;  // the last give-up
  bool ready_for_writing_ = false;
  int transaction_depth_ = 0;
};

}  // namespace corvane
