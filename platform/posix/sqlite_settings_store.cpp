#include "platform/posix/sqlite_settings_store.h"

#include <fcntl.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <string_view>
#include <thread>
#include <utility>

// Schema (PRAGMA application_id kApplicationId, PRAGMA user_version 1):
//
//   section(path TEXT PRIMARY KEY, parent TEXT, name TEXT) WITHOUT ROWID
//     One row per registry key: each application and every level of every section written
//     so far. path is the application and the levels joined by backslashes, folded (see
//     Fold); parent is the path one level up, '' for an application; name is the last
//     level as first written. Index section_children(parent, path, name) lists one level's
//     children in folded order from the index alone.
//   value(key TEXT, section TEXT, name TEXT, data TEXT, PRIMARY KEY(key, section)) WITHOUT ROWID
//     key is the folded key name, section a section.path, name the key as first written,
//     data the text. Keyed by key first, so one key's values in all the sections below one
//     section (every reference's Path) lie side by side; index value_by_section(section)
//     serves the deletes.
//
// Folding makes names match as they do in the registry: A-Z and the Latin-1 capitals
// U+00C0-U+00DE (but U+00D7) become small letters. Ordering by the folded names gives the
// order in which Wine's registry enumerates subkeys ("_x" before "a", "a]" before "ax").
// Everything below a section shares the prefix path + '\', so a whole subtree is the key
// range [path\, path]), ']' being the character after the backslash.

namespace corvane {

namespace {

constexpr int kApplicationId = 0x436F7276;  // "Corv"
constexpr int kSchemaVersion = 1;
// How often a waiting call looks whether the lock is gone.
constexpr std::chrono::milliseconds kWaitStep{20};
// A call this soon after one that gave up waiting belongs to the same action of the user
// (the next value of the same reference): it looks once more instead of waiting as long
// again, so that the action as a whole stays bounded. Anything the user does in between
// (reading the message, pressing Retry) takes longer, and then waits in full.
constexpr std::chrono::milliseconds kSameAction{500};

constexpr const char* kStatementSql[] = {
    // kReadValue
    "SELECT data FROM value WHERE key = ?2 AND section = ?1",
    // kListChildren
    "SELECT name, path FROM section WHERE parent = ?1 ORDER BY path",
    // kValuesBelow: one key's values in every section below ?2, in path order.
    "SELECT section, data FROM value WHERE key = ?1 AND section >= ?2 AND section < ?3"
    " ORDER BY section",
    // kAddSection
    "INSERT INTO section (path, parent, name) VALUES (?1, ?2, ?3) ON CONFLICT DO NOTHING",
    // kWriteValue: the key keeps the name it was first written with.
    "INSERT INTO value (key, section, name, data) VALUES (?2, ?1, ?3, ?4)"
    " ON CONFLICT (key, section) DO UPDATE SET data = excluded.data",
    // kDeleteValue
    "DELETE FROM value WHERE key = ?2 AND section = ?1",
    // kDeleteValues: the section itself and everything below it.
    "DELETE FROM value WHERE section = ?1 OR (section >= ?2 AND section < ?3)",
    // kDeleteSections
    "DELETE FROM section WHERE path = ?1 OR (path >= ?2 AND path < ?3)",
};
static_assert(std::size(kStatementSql) == 8);

constexpr char kSchemaSql[] =
    "CREATE TABLE section (path TEXT PRIMARY KEY, parent TEXT NOT NULL, name TEXT NOT NULL)"
    " WITHOUT ROWID;"
    "CREATE INDEX section_children ON section (parent, path, name);"
    "CREATE TABLE value (key TEXT NOT NULL, section TEXT NOT NULL, name TEXT NOT NULL,"
    " data TEXT NOT NULL, PRIMARY KEY (key, section)) WITHOUT ROWID;"
    "CREATE INDEX value_by_section ON value (section);";

std::string Fold(const std::string& text) { return FoldedStoreName(text); }

std::string FoldedPath(const std::string& application, const std::string& section) {
  return Fold(application + "\\" + section);
}

void Bind(sqlite3_stmt* statement, int index, const std::string& text) {
  sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

std::string ColumnText(sqlite3_stmt* statement, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column)))
              : std::string();
}

std::string_view ColumnView(sqlite3_stmt* statement, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  return text ? std::string_view(text,
                                 static_cast<std::size_t>(sqlite3_column_bytes(statement, column)))
              : std::string_view();
}

// Resets a cached statement when the caller is done with it, so that the read transaction
// it holds ends at once and never pins an old snapshot of the file.
struct ResetOnExit {
  sqlite3_stmt* statement;
  ~ResetOnExit() {
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
  }
};

std::string Reason(int code, int systemErrno) {
  std::string reason;
  switch (code & 0xFF) {
    case SQLITE_READONLY:
      reason = "the file or its folder is read-only";
      break;
    case SQLITE_FULL:
      reason = "the disk is full";
      break;
    case SQLITE_NOTADB:
      reason = "the file is not a settings database";
      break;
    case SQLITE_CORRUPT:
      reason = "the file is damaged";
      break;
    case SQLITE_CANTOPEN:
      reason = "the file cannot be opened";
      break;
    case SQLITE_PERM:
    case SQLITE_AUTH:
      reason = "access is denied";
      break;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      reason = "another program keeps the store locked";
      break;
    case SQLITE_IOERR:
      reason = "the disk could not be read or written";
      break;
    default:
      reason = sqlite3_errstr(code);
      break;
  }
  if (systemErrno != 0) reason += std::string(" (") + std::strerror(systemErrno) + ")";
  return reason;
}

std::string ImmutableUri(const std::string& path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri = "file:";
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) || std::strchr("/-._~", c)) {
      uri += c;
    } else {
      uri += '%';
      uri += kHex[byte >> 4];
      uri += kHex[byte & 0x0F];
    }
  }
  return uri + "?immutable=1";
}

bool PathExists(const std::string& path, bool* isFolder = nullptr) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return false;
  if (isFolder) *isFolder = S_ISDIR(info.st_mode);
  return true;
}

// True when path names something that is neither a file nor a folder: a pipe would hang the
// open, a device such as /dev/zero would read as an empty store.
bool IsNoFile(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode);
}

// Creates the folders above file that are missing, readable by the user alone: the store
// is the user's own. Below a given folder only: that folder (the home) must exist, since a
// home that is missing is a mistake of the environment, not a folder to make, as root
// least of all.
void CreateFoldersFor(const std::string& file, const std::string& below) {
  const std::size_t slash = file.find_last_of('/');
  if (slash == std::string::npos || slash == 0) return;
  const std::string folder = file.substr(0, slash);
  bool isFolder = false;
  if (!below.empty() && (!PathExists(below, &isFolder) || !isFolder)) {
    throw StoreError("The settings could not be saved in " + file + ": the folder " + below +
                     " does not exist.");
  }
  if (folder == below) return;  // a store named by the user: its folder, and no other
  const std::size_t first =
      below.empty() || folder.compare(0, below.size() + 1, below + "/") != 0 ? 1 : below.size() + 1;
  for (std::size_t end = folder.find('/', first);; end = folder.find('/', end + 1)) {
    const std::string level = folder.substr(0, end);
    if (mkdir(level.c_str(), 0700) != 0 && errno != EEXIST) {
      throw StoreError("The settings could not be saved in " + file + ": the folder " + level +
                       " cannot be created (" + std::strerror(errno) + ").");
    }
    if (end == std::string::npos) break;
  }
  if (!PathExists(folder, &isFolder) || !isFolder) {
    throw StoreError("The settings could not be saved in " + file + ": " + folder +
                     " is not a folder.");
  }
}

struct StoreLocation {
  std::string path;
  std::string createBelow;  // the folder that must exist already
};

// A HOME that is not an absolute path would put the store below whatever folder the
// program was started in; then the account's home as the system records it counts.
std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return home;
  const passwd* user = getpwuid(getuid());
  return user && user->pw_dir && user->pw_dir[0] == '/' ? user->pw_dir : std::string();
}

StoreLocation UserStoreLocation() {
  // XDG: a relative XDG_CONFIG_HOME is to be ignored.
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config && config[0] == '/')
    return {std::string(config) + "/corvane/settings.sqlite3", config};
  const std::string home = HomeFolder();
  if (home.empty()) return {};
  return {home + "/.config/corvane/settings.sqlite3", home};
}

}  // namespace

SqliteSettingsStore::SqliteSettingsStore(std::string path, std::string createBelow)
    : path_(std::move(path)), createBelow_(std::move(createBelow)) {}

SqliteSettingsStore::~SqliteSettingsStore() { Close(); }

void SqliteSettingsStore::Close() const {
  for (sqlite3_stmt*& statement : statements_) {
    sqlite3_finalize(statement);
    statement = nullptr;
  }
  sqlite3_close_v2(db_);
  db_ = nullptr;
}

SqliteSettingsStore::WaitScope::WaitScope(const SqliteSettingsStore& store) : store_(store) {
  ++store_.scopeDepth_;
}

SqliteSettingsStore::WaitScope::~WaitScope() {
  if (--store_.scopeDepth_ > 0 || !store_.waitBegan_) return;
  const auto waited = std::chrono::steady_clock::now() - *store_.waitBegan_;
  store_.waitBegan_.reset();
  NotifyStoreWait(
      {StoreWait::Phase::Ended, std::chrono::duration_cast<std::chrono::milliseconds>(waited), {}});
}

// SQLite's busy handler: waits in short steps, telling the observer, until the lock is gone
// or the call has waited waitLimit_ in all (counted from its first wait, so a call of
// several statements is bounded too), or one step when a call gave up just before.
int SqliteSettingsStore::OnBusy(void* opaque, int) {
  const auto& store = *static_cast<const SqliteSettingsStore*>(opaque);
  const auto now = std::chrono::steady_clock::now();
  const std::string what = "another program keeps the settings store " + store.path_ + " locked";
  if (!store.waitBegan_) {
    store.waitBegan_ = now;
    NotifyStoreWait({StoreWait::Phase::Began, std::chrono::milliseconds(0), what});
  }
  const auto waited =
      std::chrono::duration_cast<std::chrono::milliseconds>(now - *store.waitBegan_);
  const bool sameAction = store.gaveUpAt_ && *store.waitBegan_ - *store.gaveUpAt_ < kSameAction;
  const std::chrono::milliseconds limit = sameAction ? kWaitStep : store.waitLimit_;
  if (waited >= limit) {
    store.gaveUpAt_ = now;
    return 0;
  }
  std::this_thread::sleep_for(std::min(kWaitStep, limit - waited));
  NotifyStoreWait({StoreWait::Phase::Waiting, waited, what});
  return 1;
}

// False when the store's file, or its folder for a file yet to be made, cannot be written
// by anyone (the read-only attribute root honours, an immutable file, a read-only mount).
bool SqliteSettingsStore::LocationWritable() const {
  const std::size_t slash = path_.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : path_.substr(0, slash + 1);
  struct stat info {};
  if (stat(path_.c_str(), &info) == 0 && (info.st_mode & 0222) == 0) return false;
  return access(path_.c_str(), W_OK) == 0 && access(folder.c_str(), W_OK) == 0;
}

// A read that failed for another reason than a missing value: the caller gets its default,
// and Problem() says why the value may not be the store's.
void SqliteSettingsStore::ReadFailed(const char* doing) const {
  readCode_ = sqlite3_extended_errcode(db_);
  readProblem_ = "The settings could not be " + std::string(doing) + " from " + path_ + ": " +
                 Reason(sqlite3_extended_errcode(db_), sqlite3_system_errno(db_)) + ".";
}

bool SqliteSettingsStore::Busy() const {
  return (openCode_ & 0xFF) == SQLITE_BUSY || (openCode_ & 0xFF) == SQLITE_LOCKED;
}

// From the last call, without trying again (that is the next call's to do, and may wait).
bool SqliteSettingsStore::Locked() const {
  if (!db_) return Busy();
  return (readCode_ & 0xFF) == SQLITE_BUSY || (readCode_ & 0xFF) == SQLITE_LOCKED;
}

bool SqliteSettingsStore::Open(int flags, bool immutable) const {
  const std::string name = immutable ? ImmutableUri(path_) : path_;
  openCode_ = SQLITE_OK;
  if (sqlite3_open_v2(name.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
    openCode_ = sqlite3_extended_errcode(db_);
    problem_ = "The settings store " + path_ + " cannot be opened: " +
               Reason(sqlite3_extended_errcode(db_), sqlite3_system_errno(db_)) + ".";
    Close();
    return false;
  }
  sqlite3_extended_result_codes(db_, 1);
  if (!quiet_) {
    sqlite3_busy_handler(db_, &SqliteSettingsStore::OnBusy, const_cast<SqliteSettingsStore*>(this));
  }
  problem_ = Validate();
  if (!problem_.empty()) {
    Close();
    return false;
  }
  // Every write is on the disk when it returns; WAL lets the provider and other
  // processes read while Corvane writes.
  sqlite3_exec(db_, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
  // Each write inside a group is a savepoint, whose copies of the pages it changes would
  // otherwise go through a temporary file: an import's hundred thousand writes wrote a
  // gigabyte there. They last until the write returns, a few pages at a time.
  sqlite3_exec(db_, "PRAGMA temp_store = MEMORY", nullptr, nullptr, nullptr);
  return true;
}

// Empty when the open file is a settings store of ours or an empty database, otherwise the
// problem for the user. Such a file is never written to.
std::string SqliteSettingsStore::Validate() const {
  sqlite3_stmt* statement = nullptr;
  int code = sqlite3_prepare_v2(db_,
                                "SELECT (SELECT count(*) FROM sqlite_schema),"
                                " (SELECT application_id FROM pragma_application_id),"
                                " (SELECT user_version FROM pragma_user_version)",
                                -1, &statement, nullptr);
  if (code == SQLITE_OK) code = sqlite3_step(statement);
  std::string problem;
  if (code != SQLITE_ROW) {
    openCode_ = sqlite3_extended_errcode(db_);
    problem = "The settings store " + path_ + " cannot be read: " +
              Reason(sqlite3_extended_errcode(db_), sqlite3_system_errno(db_)) + ".";
  } else {
    const int tables = sqlite3_column_int(statement, 0);
    const int applicationId = sqlite3_column_int(statement, 1);
    const int version = sqlite3_column_int(statement, 2);
    if (applicationId == kApplicationId && version > kSchemaVersion) {
      problem = "The settings store " + path_ + " was written by a newer version of Corvane.";
    } else if (applicationId != kApplicationId && tables != 0) {
      problem = "The settings store " + path_ + " is a database of another program.";
    }
  }
  sqlite3_finalize(statement);
  return problem;
}

bool SqliteSettingsStore::OpenForReading() const {
  if (db_) return true;
  openCode_ = SQLITE_OK;
  bool isFolder = false;
  if (!PathExists(path_, &isFolder)) {
    problem_.clear();
    return false;
  }
  if (isFolder) {
    problem_ = "The settings store " + path_ + " is a folder, not a file.";
    return false;
  }
  if (IsNoFile(path_)) {
    problem_ = "The settings store " + path_ +
               " is not a file (a device, a pipe or the like) and cannot be used.";
    return false;
  }
  // A store we may not change is still read, and the first write reports it. Reading a
  // WAL database needs its -shm file, which a read-only folder cannot get; then the file
  // is read as it stands (a writer that closed has folded its log back into it). That
  // reading ignores locks and the log, so it is only for a location nobody can write: a
  // store that another program keeps locked is reported as such, never read past the lock.
  if (Open(SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX)) return true;
  if (Busy()) return false;
  if (Open(SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX)) return true;
  if (Busy() || LocationWritable()) return false;
  return Open(SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI, true);
}

void SqliteSettingsStore::OpenForWriting() {
  if (db_ && ready_for_writing_) return;
  if (!db_) {
    if (path_.empty()) {
      throw StoreError("The settings could not be saved: this account has no home folder.");
    }
    bool isFolder = false;
    const bool exists = PathExists(path_, &isFolder);
    if (exists && isFolder) {
      throw StoreError("The settings could not be saved in " + path_ +
                       ": it is a folder, not a file.");
    }
    if (exists && IsNoFile(path_)) {
      throw StoreError("The settings could not be saved in " + path_ +
                       ": it is not a file (a device, a pipe or the like).");
    }
    if (!exists) CreateFoldersFor(path_, createBelow_);
    if (!Open(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX)) {
      throw StoreError(problem_.empty() ? "The settings could not be saved in " + path_ + "."
                                        : problem_);
    }
  }
  if (sqlite3_db_readonly(db_, "main") == 1) {
    throw StoreError("The settings could not be saved in " + path_ +
                     ": the file or its folder is read-only.");
  }
  // Persistent in the file; a file system without shared memory keeps the rollback
  // journal, which is just as durable.
  sqlite3_exec(db_, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
  EnsureSchema();
  ready_for_writing_ = true;
}

void SqliteSettingsStore::EnsureSchema() {
  Execute("BEGIN IMMEDIATE", "saved");
  sqlite3_stmt* statement = nullptr;
  int code = sqlite3_prepare_v2(db_, "SELECT application_id FROM pragma_application_id", -1,
                                &statement, nullptr);
  if (code == SQLITE_OK) code = sqlite3_step(statement);
  const bool ours = code == SQLITE_ROW && sqlite3_column_int(statement, 0) == kApplicationId;
  sqlite3_finalize(statement);
  try {
    if (code != SQLITE_ROW) Fail("saved", sqlite3_extended_errcode(db_));
    if (!ours) {
      // Validate() found no table, and the write lock keeps another process from
      // creating them meanwhile.
      Execute(kSchemaSql, "saved");
      Execute(("PRAGMA application_id = " + std::to_string(kApplicationId)).c_str(), "saved");
      Execute(("PRAGMA user_version = " + std::to_string(kSchemaVersion)).c_str(), "saved");
    }
    Execute("COMMIT", "saved");
  } catch (...) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

sqlite3_stmt* SqliteSettingsStore::Prepared(Statement statement) const {
  sqlite3_stmt*& cached = statements_[statement];
  if (!cached && sqlite3_prepare_v3(db_, kStatementSql[statement], -1, SQLITE_PREPARE_PERSISTENT,
                                    &cached, nullptr) != SQLITE_OK) {
    // No tables yet: another process created the file and has not finished its first
    // write. The next call tries again.
    sqlite3_finalize(cached);
    cached = nullptr;
  }
  return cached;
}

void SqliteSettingsStore::Fail(const char* doing, int code) const {
  throw StoreError("The settings could not be " + std::string(doing) + " in " + path_ + ": " +
                   Reason(code, db_ ? sqlite3_system_errno(db_) : 0) + ".");
}

void SqliteSettingsStore::Execute(const char* sql, const char* doing) {
  if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
    Fail(doing, sqlite3_extended_errcode(db_));
  }
}

// The outermost call is one IMMEDIATE transaction: it takes the write lock at once, so
// waiting for another writer goes through the busy timeout instead of failing half-way. A
// nested call is a savepoint, so a caller that catches a failed inner write keeps the
// outer work and loses none of the inner one's halves.
void SqliteSettingsStore::InWriteTransaction(const char* doing, const std::function<void()>& work) {
  OpenForWriting();
  const bool outermost = transaction_depth_ == 0;
  if (!outermost && sqlite3_get_autocommit(db_)) {
    // SQLite ended the outer transaction itself after a failure (a full disk does that);
    // going on would commit this part on its own.
    throw StoreError("The settings could not be " + std::string(doing) + " in " + path_ +
                     ": an earlier change of the same group failed.");
  }
  Execute(outermost ? "BEGIN IMMEDIATE" : "SAVEPOINT nested", doing);
  ++transaction_depth_;
  try {
    work();
  } catch (...) {
    --transaction_depth_;
    if (outermost) {
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    } else {
      sqlite3_exec(db_, "ROLLBACK TO nested; RELEASE nested", nullptr, nullptr, nullptr);
    }
    throw;
  }
  --transaction_depth_;
  if (!outermost) {
    Execute("RELEASE nested", doing);
    return;
  }
  if (sqlite3_get_autocommit(db_)) {
    throw StoreError("The settings could not be " + std::string(doing) + " in " + path_ +
                     ": a change of the group failed, and none of them was kept.");
  }
  if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
    const int code = sqlite3_extended_errcode(db_);
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    Fail(doing, code);
  }
}

std::string SqliteSettingsStore::ReadValue(const std::string& application,
                                           const std::string& section, const std::string& key,
                                           const std::string& defaultValue) const {
  const WaitScope scope(*this);
  readProblem_.clear();
  readCode_ = SQLITE_OK;
  if (!NamesProblem(application, section, key).empty() || !OpenForReading()) return defaultValue;
  sqlite3_stmt* statement = Prepared(kReadValue);
  if (!statement) return defaultValue;
  ResetOnExit reset{statement};
  Bind(statement, 1, FoldedPath(application, section));
  Bind(statement, 2, Fold(key));
  const int step = sqlite3_step(statement);
  if (step == SQLITE_ROW) return ColumnText(statement, 0);
  if (step != SQLITE_DONE) ReadFailed("read");
  return defaultValue;
}

void SqliteSettingsStore::WriteValue(const std::string& application, const std::string& section,
                                     const std::string& key, const std::string& value) {
  const WaitScope scope(*this);
  const std::string problem = NamesProblem(application, section, key);
  if (!problem.empty()) throw StoreError(problem);
  InWriteTransaction("saved", [&] {
    // Every level down to the section exists, each keeping the case it was first
    // written with.
    const std::string full = application + "\\" + section;
    std::string parent;
    for (std::size_t start = 0;;) {
      const std::size_t end = full.find('\\', start);
      const std::string name = full.substr(start, end - start);
      const std::string path = Fold(full.substr(0, end));
      sqlite3_stmt* add = Prepared(kAddSection);
      if (!add) Fail("saved", sqlite3_extended_errcode(db_));
      ResetOnExit reset{add};
      Bind(add, 1, path);
      Bind(add, 2, parent);
      Bind(add, 3, name);
      if (sqlite3_step(add) != SQLITE_DONE) Fail("saved", sqlite3_extended_errcode(db_));
      if (end == std::string::npos) break;
      parent = path;
      start = end + 1;
    }
    sqlite3_stmt* write = Prepared(kWriteValue);
    if (!write) Fail("saved", sqlite3_extended_errcode(db_));
    ResetOnExit reset{write};
    Bind(write, 1, FoldedPath(application, section));
    Bind(write, 2, Fold(key));
    Bind(write, 3, key);
    Bind(write, 4, value);
    if (sqlite3_step(write) != SQLITE_DONE) Fail("saved", sqlite3_extended_errcode(db_));
  });
}

void SqliteSettingsStore::DeleteValue(const std::string& application, const std::string& section,
                                      const std::string& key) {
  const WaitScope scope(*this);
  const std::string problem = NamesProblem(application, section, key);
  if (!problem.empty()) throw StoreError(problem);
  if (!db_ && !PathExists(path_)) return;  // nothing to delete, and nothing to create
  InWriteTransaction("changed", [&] {
    sqlite3_stmt* statement = Prepared(kDeleteValue);
    if (!statement) Fail("changed", sqlite3_extended_errcode(db_));
    ResetOnExit reset{statement};
    Bind(statement, 1, FoldedPath(application, section));
    Bind(statement, 2, Fold(key));
    if (sqlite3_step(statement) != SQLITE_DONE) Fail("changed", sqlite3_extended_errcode(db_));
  });
}

void SqliteSettingsStore::DeleteSection(const std::string& application,
                                        const std::string& section) {
  // The check is what keeps "Address Books\" from reaching the range below, where it would
  // name every reference.
  const WaitScope scope(*this);
  const std::string problem = NamesProblem(application, section);
  if (!problem.empty()) throw StoreError(problem);
  if (!db_ && !PathExists(path_)) return;
  InWriteTransaction("changed", [&] {
    const std::string path = FoldedPath(application, section);
    for (Statement which : {kDeleteValues, kDeleteSections}) {
      sqlite3_stmt* statement = Prepared(which);
      if (!statement) Fail("changed", sqlite3_extended_errcode(db_));
      ResetOnExit reset{statement};
      Bind(statement, 1, path);
      Bind(statement, 2, path + "\\");
      Bind(statement, 3, path + "]");
      if (sqlite3_step(statement) != SQLITE_DONE) Fail("changed", sqlite3_extended_errcode(db_));
    }
  });
}

std::vector<std::string> SqliteSettingsStore::ListSubsections(const std::string& application,
                                                              const std::string& section) const {
  const WaitScope scope(*this);
  readProblem_.clear();
  readCode_ = SQLITE_OK;
  std::vector<std::string> names;
  if (!NamesProblem(application, section).empty() || !OpenForReading()) return names;
  sqlite3_stmt* statement = Prepared(kListChildren);
  if (!statement) return names;
  ResetOnExit reset{statement};
  Bind(statement, 1, FoldedPath(application, section));
  int step;
  while ((step = sqlite3_step(statement)) == SQLITE_ROW) names.push_back(ColumnText(statement, 0));
  // Half a list is no list of the store's: nothing, and Problem() says why.
  if (step != SQLITE_DONE) {
    ReadFailed("listed");
    names.clear();
  }
  return names;
}

// Two scans in path order, merged: the children of the section, and the key's values in
// every section below it (values deeper down find no child and drop out). Looking each
// child's value up on its own costs a tree search per child, many times the enumeration.
void SqliteSettingsStore::VisitSubsectionsWithValue(
    const std::string& application, const std::string& section, const std::string& key,
    const std::string& defaultValue,
    const std::function<void(std::string_view name, std::string_view value)>& visit) const {
  const WaitScope scope(*this);
  readProblem_.clear();
  readCode_ = SQLITE_OK;
  if (!NamesProblem(application, section, key).empty() || !OpenForReading()) return;
  sqlite3_stmt* children = Prepared(kListChildren);
  sqlite3_stmt* values = Prepared(kValuesBelow);
  if (!children || !values) return;
  ResetOnExit resetChildren{children};
  ResetOnExit resetValues{values};
  const std::string path = FoldedPath(application, section);
  Bind(children, 1, path);
  Bind(values, 1, Fold(key));
  Bind(values, 2, path + "\\");
  Bind(values, 3, path + "]");
  bool failed = false;
  auto nextValue = [&] {
    const int step = sqlite3_step(values);
    failed = failed || (step != SQLITE_ROW && step != SQLITE_DONE);
    return step == SQLITE_ROW ? ColumnView(values, 0) : std::string_view();
  };
  std::string_view valuePath = nextValue();  // empty once the values are used up
  int step;
  while (!failed && (step = sqlite3_step(children)) == SQLITE_ROW) {
    const std::string_view child = ColumnView(children, 1);
    while (!valuePath.empty() && valuePath < child) valuePath = nextValue();
    if (failed) break;
    visit(ColumnView(children, 0),
          valuePath == child ? ColumnView(values, 1) : std::string_view(defaultValue));
  }
  // The names visited so far are not the whole list: Problem() says so.
  if (failed || step != SQLITE_DONE) ReadFailed("listed");
}

// The same merge with one scan per key. Only the children's scan is a cached statement; the
// keys' scans are prepared for the call, all stepped on this connection, so they read the
// snapshot that the first of them began.
void SqliteSettingsStore::VisitSubsectionsWithValues(
    const std::string& application, const std::string& section,
    const std::vector<std::string>& keys,
    const std::function<void(std::string_view name,
                             const std::vector<std::optional<std::string_view>>& values)>& visit)
    const {
  const WaitScope scope(*this);
  readProblem_.clear();
  readCode_ = SQLITE_OK;
  for (const std::string& key : keys) {
    if (!NamesProblem(application, section, key).empty()) return;
  }
  if (!NamesProblem(application, section).empty() || !OpenForReading()) return;
  sqlite3_stmt* children = Prepared(kListChildren);
  if (!children) return;
  struct Scan {
    sqlite3_stmt* statement = nullptr;
    std::string_view path;  // the section of the current row, empty once used up
    ~Scan() { sqlite3_finalize(statement); }
  };
  std::vector<Scan> scans(keys.size());
  for (Scan& scan : scans) {
    if (sqlite3_prepare_v2(db_, kStatementSql[kValuesBelow], -1, &scan.statement, nullptr) !=
        SQLITE_OK) {
      return;  // no tables yet, as in Prepared
    }
  }
  ResetOnExit resetChildren{children};
  const std::string path = FoldedPath(application, section);
  Bind(children, 1, path);
  bool failed = false;
  auto next = [&](Scan& scan) {
    const int step = sqlite3_step(scan.statement);
    failed = failed || (step != SQLITE_ROW && step != SQLITE_DONE);
    scan.path = step == SQLITE_ROW ? ColumnView(scan.statement, 0) : std::string_view();
  };
  for (std::size_t i = 0; i < keys.size(); ++i) {
    Bind(scans[i].statement, 1, Fold(keys[i]));
    Bind(scans[i].statement, 2, path + "\\");
    Bind(scans[i].statement, 3, path + "]");
    next(scans[i]);
  }
  std::vector<std::optional<std::string_view>> values(keys.size());
  int step = SQLITE_DONE;
  while (!failed && (step = sqlite3_step(children)) == SQLITE_ROW) {
    const std::string_view child = ColumnView(children, 1);
    for (std::size_t i = 0; i < scans.size() && !failed; ++i) {
      Scan& scan = scans[i];
      while (!scan.path.empty() && scan.path < child && !failed) next(scan);
      values[i] = scan.path == child && !failed
                      ? std::optional<std::string_view>(ColumnView(scan.statement, 1))
                      : std::nullopt;
    }
    if (failed) break;
    visit(ColumnView(children, 0), values);
  }
  if (failed || step != SQLITE_DONE) ReadFailed("listed");
}

void SqliteSettingsStore::WriteGroup(const std::function<void()>& work) {
  const WaitScope scope(*this);
  InWriteTransaction("saved", work);
}

std::string SqliteSettingsStore::Problem() const {
  const WaitScope scope(*this);
  // A store that could not be opened stays closed, so the next call tries again.
  OpenForReading();
  return problem_.empty() ? readProblem_ : problem_;
}

std::unique_ptr<SettingsStore> SqliteSettingsStore::OpenReaderAhead() const {
  struct stat info {};
  if (stat(path_.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
      static_cast<std::uintmax_t>(info.st_size) < readAheadFrom_) {
    return nullptr;
  }
  auto reader = std::make_unique<SqliteSettingsStore>(path_);
  reader->quiet_ = true;
  return reader;
}

std::string DefaultSettingsStorePath() { return UserStoreLocation().path; }

namespace {

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

std::unique_ptr<SettingsStore> OpenSqliteSettingsStore(const std::string& path) {
  return std::make_unique<SqliteSettingsStore>(path, FolderOf(path));
}

std::string StoreFolderProblem(const std::string& path) {
  const std::string folder = FolderOf(path);
  bool isFolder = false;
  if (!PathExists(folder, &isFolder)) {
    return "The folder " + folder + " of the settings store " + path + " does not exist.";
  }
  if (!isFolder)
    return "The settings store " + path + " cannot be used: " + folder + " is not a folder.";
  return {};
}

std::unique_ptr<SettingsStore> OpenUserSettingsStore() {
  StoreLocation location = UserStoreLocation();
  return std::make_unique<SqliteSettingsStore>(std::move(location.path),
                                               std::move(location.createBelow));
}

}  // namespace corvane
