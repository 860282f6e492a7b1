// The phonebook ISAM library over SQLite. Each open phonebook holds one read-only connection
// and one position; the queries of every index are prepared once at open, so a read is one
// step of a prepared statement over the index's B-tree.
//
// The caller walks a phonebook on its user-interface thread, so no file may hold a call up:
// only ordinary files are opened, only the two tables of the format are read (a view named
// like one of them, recursive or not, makes the file "not a phonebook"), and every call
// that runs longer than kCallLimit is interrupted and fails as if nothing were found.

#include "isam/vbis4032.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "isam/phonebook_format.h"

namespace {

using vbis4032::kDataFileExtension;
using vbis4032::kEntriesTable;
using vbis4032::kIndexesTable;
using vbis4032::kPhonebookFormatVersion;
using vbis4032::kRecordColumn;

class Statement {
 public:
  Statement() = default;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement() { sqlite3_finalize(statement_); }

  bool Prepare(sqlite3* db, const std::string& sql) {
    return sqlite3_prepare_v3(db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &statement_,
                              nullptr) == SQLITE_OK;
  }
  sqlite3_stmt* get() const { return statement_; }

 private:
  sqlite3_stmt* statement_ = nullptr;
};

struct Connection {
  Connection() = default;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection() { sqlite3_close(db); }
  sqlite3* db = nullptr;
};

struct Entry {
  std::string key;
  int64_t record = 0;
};

// Entries of one index are ordered by key, then by record number, so that entries with the
// same key still have a position of their own.
struct IndexQueries {
  Statement first;     // the first entry
  Statement notBelow;  // the first entry whose key does not sort before ?1
  Statement after;     // the first entry after the entry (?1, ?2)
};

enum class Place {
  None,         // no VmxBOF or keyed read yet
  BeforeFirst,  // the next read delivers the index's first entry
  BeforeEntry,  // the next read delivers `entry` (found by a keyed read)
  AfterEntry,   // the next read delivers the entry after `entry`
  AtEnd,        // the next read finds nothing
};

struct Position {
  int16_t index = 0;
  Place place = Place::None;
  Entry entry;
};

// Far above what a read of a real phonebook takes (a few index pages), far below a frozen
// window.
constexpr std::chrono::milliseconds kCallLimit{1000};
// How many virtual machine steps SQLite runs between two looks at the clock.
constexpr int kStepsBetweenLooks = 100;

// The clock of the call limit, read at every call and every look: a coarse one where the
// system has it, which is read in a fraction of the time and is exact to a few milliseconds.
struct Clock {
  using duration = std::chrono::nanoseconds;
  using time_point = std::chrono::time_point<Clock, duration>;
  static time_point now() {
#ifdef CLOCK_MONOTONIC_COARSE
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return time_point(std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec));
#else
    return time_point(
        std::chrono::duration_cast<duration>(std::chrono::steady_clock::now().time_since_epoch()));
#endif
  }
};

int PastDeadline(void* deadline) {
  return Clock::now() > *static_cast<Clock::time_point*>(deadline);
}

struct OpenPhonebook {
  // Declared first so that the statements are finalized before the connection closes.
  Connection connection;
  std::map<int16_t, std::unique_ptr<IndexQueries>> indexes;
  Position position;
  // When the running call is interrupted; set at the start of every call.
  Clock::time_point deadline;

  void StartCall() { deadline = Clock::now() + kCallLimit; }
};

// SQLite opens the data file and, when they exist, its journal files; a FIFO blocks the open
// for good and a device reads without end, so anything but an ordinary file is no phonebook.
bool OrdinaryFiles(const std::string& path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return false;
  for (const char* sibling : {"-journal", "-wal", "-shm"}) {
    const auto status = std::filesystem::status(path + sibling, error);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) return false;
  }
  return true;
}

// The name to open the data file by. A file in WAL mode gets a -wal and a -shm file beside it
// from any reader, which a read-only reader can never take away again; when it has no -wal
// file, all of its content is in the file itself, which is then read as it stands
// (SQLite's immutable file), creating nothing. Otherwise a writer is at work, or its log
// waits for the next one: the file is read through the log as usual.
std::string OpenName(const std::string& path, int& flags) {
  char header[20] = {};
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return path;
  const bool read = std::fread(header, 1, sizeof header, file) == sizeof header;
  std::fclose(file);
  std::error_code error;
  if (!read || (header[18] != 2 && header[19] != 2) ||
      std::filesystem::exists(path + "-wal", error) || error) {
    return path;
  }
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri = "file:";
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
        (byte >= 'a' && byte <= 'z') || std::strchr("/-._~", c) != nullptr) {
      uri += c;
    } else {
      uri += '%';
      uri += kHex[byte >> 4];
      uri += kHex[byte & 0x0F];
    }
  }
  flags |= SQLITE_OPEN_URI;
  return uri + "?immutable=1";
}

bool SameName(const std::string& a, const char* b) {
  std::size_t n = 0;
  for (; b[n] != 0; ++n) {
    if (n == a.size()) return false;
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[n]) != lower(b[n])) return false;
  }
  return n == a.size();
}

std::mutex& LibraryMutex() {
  static std::mutex mutex;
  return mutex;
}

std::map<int32_t, std::unique_ptr<OpenPhonebook>>& OpenFiles() {
  static std::map<int32_t, std::unique_ptr<OpenPhonebook>> files;
  return files;
}

int32_t NewHandle() {
  static int32_t last = 0;
  auto& files = OpenFiles();
  do {
    last = last == INT32_MAX ? 1 : last + 1;
  } while (files.count(last) != 0);
  return last;
}

// The text arguments the library replaces.
enum class Slot { FileName, Key, EntryText };

#ifdef _WIN32

// A caller for Visual Basic hands in BSTRs of single-byte text (a null one is the empty
// text) and takes back whatever BSTR it then finds, which it frees.
bool ValidText(const VmxText* text) { return text != nullptr; }

std::string_view ViewOf(const VmxText* text) {
  return *text == nullptr
             ? std::string_view()
             : std::string_view(reinterpret_cast<const char*>(*text), SysStringByteLen(*text));
}

// False when there is no memory for the new text; the old one then stays.
bool Replace(VmxText* text, Slot, std::string_view value) {
  const BSTR fresh =
      SysAllocStringByteLen(value.empty() ? "" : value.data(), static_cast<UINT>(value.size()));
  if (fresh == nullptr) return false;
  SysFreeString(*text);
  *text = fresh;
  return true;
}

void SetRecord(VmxValue* extra, int64_t record) {
  VariantClear(extra);
  V_VT(extra) = VT_R8;
  V_R8(extra) = static_cast<double>(record);
}

#else

// The texts the library hands back stay valid until the caller's next call on this thread.
struct ReplacedTexts {
  std::string fileName, key, entryText;
};
thread_local ReplacedTexts replaced;

bool ValidText(const VmxText* text) {
  return text != nullptr && text->length >= 0 && (text->length == 0 || text->bytes != nullptr);
}

std::string_view ViewOf(const VmxText* text) {
  return text->length == 0 ? std::string_view() : std::string_view(text->bytes, text->length);
}

bool Replace(VmxText* text, Slot slot, std::string_view value) {
  std::string& storage = slot == Slot::FileName ? replaced.fileName
                         : slot == Slot::Key ? replaced.key
                                             : replaced.entryText;
  storage.assign(value);
  text->bytes = storage.data();
  text->length = static_cast<int32_t>(storage.size());
  return true;
}

void SetRecord(VmxValue* extra, int64_t record) {
  extra->kind = VMX_VALUE_NUMBER;
  extra->number = static_cast<double>(record);
  extra->text = VmxText{nullptr, 0};
}

#endif

std::string TextOf(const VmxText* text) { return std::string(ViewOf(text)); }

std::string QuotedIdentifier(const std::string& name) {
  std::string quoted = "\"";
  for (char c : name) {
    quoted += c;
    if (c == '"') quoted += '"';
  }
  return quoted + "\"";
}

bool PrepareIndex(sqlite3* db, const std::string& field, IndexQueries& queries) {
  const std::string column = QuotedIdentifier(field);
  const std::string select = std::string("SELECT ") + column + ", " + kRecordColumn +
                             " FROM main." + kEntriesTable + " WHERE ";
  const std::string order = std::string(" ORDER BY ") + column + ", " + kRecordColumn + " LIMIT 1";
  return queries.first.Prepare(db, select + column + " IS NOT NULL" + order) &&
         queries.notBelow.Prepare(db, select + column + " >= ?1" + order) &&
         queries.after.Prepare(
             db, select + "(" + column + ", " + kRecordColumn + ") > (?1, ?2)" + order);
}

// True when the file's two tables of the format are ordinary tables of the file itself: not
// views, not virtual tables (their modules are not loaded, and a view may never end).
bool OwnTables(sqlite3* db) {
  Statement tables;
  if (!tables.Prepare(db, std::string("SELECT count(*) FROM main.sqlite_schema WHERE type = "
                                      "'table' AND sql NOT LIKE 'CREATE VIRTUAL%' AND name IN ('") +
                              kEntriesTable + "', '" + kIndexesTable + "')") ||
      sqlite3_step(tables.get()) != SQLITE_ROW) {
    return false;
  }
  return sqlite3_column_int(tables.get(), 0) == 2;
}

// The entries table's columns, which are the only fields an index may key. Computed columns
// count too: the time limit of every call is what bounds their cost.
bool ReadColumns(sqlite3* db, std::vector<std::string>& columns) {
  Statement info;
  if (!info.Prepare(db, std::string("SELECT name FROM pragma_table_xinfo('") + kEntriesTable +
                            "', 'main')")) {
    return false;
  }
  int step;
  while ((step = sqlite3_step(info.get())) == SQLITE_ROW) {
    const unsigned char* name = sqlite3_column_text(info.get(), 0);
    if (name != nullptr) columns.emplace_back(reinterpret_cast<const char*>(name));
  }
  return step == SQLITE_DONE;
}

bool ReadLayout(OpenPhonebook& file) {
  sqlite3* db = file.connection.db;
  // One read transaction from open to close: the file is locked and checked for changes
  // once, not at every read, and every read of one handle sees the same entries.
  if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
  Statement version;
  if (!version.Prepare(db, "PRAGMA main.user_version") ||
      sqlite3_step(version.get()) != SQLITE_ROW ||
      sqlite3_column_int(version.get(), 0) != kPhonebookFormatVersion) {
    return false;
  }
  std::vector<std::string> columns;
  if (!OwnTables(db) || !ReadColumns(db, columns)) return false;
  Statement layout;
  if (!layout.Prepare(db, std::string("SELECT number, field FROM main.") + kIndexesTable)) {
    return false;
  }
  int step;
  while ((step = sqlite3_step(layout.get())) == SQLITE_ROW) {
    const int64_t number = sqlite3_column_int64(layout.get(), 0);
    const unsigned char* text = sqlite3_column_text(layout.get(), 1);
    if (number < INT16_MIN || number > INT16_MAX || text == nullptr) return false;
    const std::string field = reinterpret_cast<const char*>(text);
    bool isColumn = false;
    for (const std::string& column : columns)
      isColumn = isColumn || SameName(column, field.c_str());
    if (!isColumn || file.indexes.count(static_cast<int16_t>(number)) != 0) return false;
    auto queries = std::make_unique<IndexQueries>();
    if (!PrepareIndex(db, field, *queries)) return false;
    file.indexes[static_cast<int16_t>(number)] = std::move(queries);
  }
  return step == SQLITE_DONE;
}

// Runs a one-row query; SQLITE_ROW fills `entry`, SQLITE_DONE means no entry.
int FetchEntry(sqlite3_stmt* statement, Entry& entry) {
  const int step = sqlite3_step(statement);
  if (step == SQLITE_ROW) {
    const void* bytes = sqlite3_column_blob(statement, 0);
    const int length = sqlite3_column_bytes(statement, 0);
    entry.key.assign(static_cast<const char*>(bytes), bytes == nullptr ? 0 : length);
    entry.record = sqlite3_column_int64(statement, 1);
  }
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
  return step;
}

// Binds the key's own bytes, which stay put until the statement has run: FetchEntry steps
// it and clears its bindings within the same call.
void BindKey(sqlite3_stmt* statement, int parameter, std::string_view key) {
  // A null pointer would bind NULL, which sorts before every key and matches nothing.
  static const char kEmpty = 0;
  sqlite3_bind_blob(statement, parameter, key.empty() ? &kEmpty : key.data(),
                    static_cast<int>(key.size()), SQLITE_STATIC);
}

// Delivers the entry at the position and moves past it.
VmxStatus Deliver(Position& position, VmxText* key, VmxText* entryText, VmxValue* extra) {
  position.place = Place::AfterEntry;
  const Entry& entry = position.entry;
  if (!Replace(key, Slot::Key, entry.key) ||
      !Replace(entryText, Slot::EntryText, std::to_string(entry.record))) {
    return VMX_READ_FAILED;
  }
  SetRecord(extra, entry.record);
  return VMX_OK;
}

VmxStatus KeyedRead(IndexQueries& queries, Position& position, std::string_view probe) {
  sqlite3_stmt* statement = queries.notBelow.get();
  BindKey(statement, 1, probe);
  const int step = FetchEntry(statement, position.entry);
  if (step == SQLITE_ROW) {
    position.place = Place::BeforeEntry;
    return VMX_OK;
  }
  position.place = step == SQLITE_DONE ? Place::AtEnd : Place::None;
  return step == SQLITE_DONE ? VMX_END_OF_INDEX : VMX_READ_FAILED;
}

VmxStatus NextRead(IndexQueries& queries, Position& position, VmxText* key, VmxText* entryText,
                   VmxValue* extra) {
  sqlite3_stmt* statement = nullptr;
  switch (position.place) {
    case Place::None:
      return VMX_NO_POSITION;
    case Place::AtEnd:
      return VMX_END_OF_INDEX;
    case Place::BeforeEntry:
      return Deliver(position, key, entryText, extra);
    case Place::BeforeFirst:
      statement = queries.first.get();
      break;
    case Place::AfterEntry:
      statement = queries.after.get();
      BindKey(statement, 1, position.entry.key);
      sqlite3_bind_int64(statement, 2, position.entry.record);
      break;
  }
  Entry next;
  const int step = FetchEntry(statement, next);
  if (step == SQLITE_ROW) {
    position.entry = std::move(next);
    return Deliver(position, key, entryText, extra);
  }
  position.place = step == SQLITE_DONE ? Place::AtEnd : Place::None;
  return step == SQLITE_DONE ? VMX_END_OF_INDEX : VMX_READ_FAILED;
}

OpenPhonebook* Find(const VmxHandle* handle) {
  if (handle == nullptr) return nullptr;
  auto& files = OpenFiles();
  auto found = files.find(*handle);
  return found == files.end() ? nullptr : found->second.get();
}

}  // namespace

extern "C" {

VMX_EXPORT VmxStatus VMX_CALL VmxOpen(VmxText* fileName, VmxShort* mode, VmxShort* share,
                                      VmxHandle* handle, VmxText* accessText) {
  if (handle == nullptr) return VMX_BAD_ARGUMENT;
  *handle = 0;
  if (!ValidText(fileName) || mode == nullptr || share == nullptr || !ValidText(accessText)) {
    return VMX_BAD_ARGUMENT;
  }
  // The access text licenses the real library; this one needs none and keeps none.
  if (*mode != 0) return VMX_BAD_MODE;
  try {
    const std::string path = TextOf(fileName) + kDataFileExtension;
    if (path.find('\0') != std::string::npos || !OrdinaryFiles(path)) return VMX_CANNOT_OPEN;
    auto file = std::make_unique<OpenPhonebook>();
    int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX;
    const std::string name = OpenName(path, flags);
    if (sqlite3_open_v2(name.c_str(), &file->connection.db, flags, nullptr) != SQLITE_OK) {
      return VMX_CANNOT_OPEN;
    }
    sqlite3* db = file->connection.db;
    // Functions of the file's own schema (generated columns, indexes on expressions) run only
    // when they cannot reach outside the file.
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_progress_handler(db, kStepsBetweenLooks, PastDeadline, &file->deadline);
    file->StartCall();
    if (!ReadLayout(*file)) return VMX_CANNOT_OPEN;
    std::lock_guard<std::mutex> lock(LibraryMutex());
    if (!Replace(fileName, Slot::FileName, path)) return VMX_CANNOT_OPEN;
    const int32_t opened = NewHandle();
    OpenFiles()[opened] = std::move(file);
    *handle = opened;
    return VMX_OK;
  } catch (...) {
    return VMX_CANNOT_OPEN;
  }
}

VMX_EXPORT VmxStatus VMX_CALL VmxBOF(VmxHandle* handle, VmxShort* index) {
  if (index == nullptr) return VMX_BAD_ARGUMENT;
  std::lock_guard<std::mutex> lock(LibraryMutex());
  OpenPhonebook* file = Find(handle);
  if (file == nullptr) return VMX_BAD_HANDLE;
  if (file->indexes.count(*index) == 0) return VMX_BAD_INDEX;
  file->StartCall();
  file->position = Position{*index, Place::BeforeFirst, {}};
  return VMX_OK;
}

VMX_EXPORT VmxStatus VMX_CALL VmxGet(VmxHandle* handle, VmxShort* index, VmxShort* operation,
                                     VmxText* probe, VmxText* key, VmxText* entryText,
                                     VmxValue* extra) {
  if (index == nullptr || operation == nullptr || !ValidText(probe) || !ValidText(key) ||
      !ValidText(entryText) || extra == nullptr) {
    return VMX_BAD_ARGUMENT;
  }
  try {
    std::lock_guard<std::mutex> lock(LibraryMutex());
    OpenPhonebook* file = Find(handle);
    if (file == nullptr) return VMX_BAD_HANDLE;
    auto queries = file->indexes.find(*index);
    if (queries == file->indexes.end()) return VMX_BAD_INDEX;
    file->StartCall();
    Position& position = file->position;
    switch (*operation) {
      case VMX_KEYED_READ:
        position.index = *index;
        return KeyedRead(*queries->second, position, ViewOf(probe));
      case VMX_NEXT_READ:
        if (position.index != *index) return VMX_NO_POSITION;
        return NextRead(*queries->second, position, key, entryText, extra);
      default:
        return VMX_BAD_OPERATION;
    }
  } catch (...) {
    return VMX_READ_FAILED;
  }
}

VMX_EXPORT VmxStatus VMX_CALL VmxClose(VmxHandle* handle) {
  std::unique_ptr<OpenPhonebook> closing;
  {
    std::lock_guard<std::mutex> lock(LibraryMutex());
    if (Find(handle) == nullptr) return VMX_BAD_HANDLE;
    auto found = OpenFiles().find(*handle);
    closing = std::move(found->second);
    OpenFiles().erase(found);
  }
  return VMX_OK;
}

}  // extern "C"
