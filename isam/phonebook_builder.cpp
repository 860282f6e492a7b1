/*
 * Turns a CSV of entries and a text file of category names, both UTF-8, into an SQLite data file
 * and a file of fixed-size category records, with the stored texts in Windows-1252.
 * BuildPhonebookFolder drives the work: it reads and checks the inputs, then passes the rows one
 * by one to a PhonebookWriter. The writer has to be used in the order Create, Add for each entry,
 * Finish. Until Finish succeeds the data lives in a temporary file beside the target, and a writer
 * destroyed earlier deletes it. Failures come back as a false or empty result with the reason in
 * the error argument.
 */
#include "isam/phonebook_builder.h"

#include <iconv.h>
#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <iterator>
#include <set>
#include <sstream>

#include "criteria/search_criteria.h"
#include "isam/phonebook_format.h"
#include "platform/file_system.h"

namespace vbis4032 {

namespace {

namespace fs = std::filesystem;

// Makes an SQL identifier: inner double quotes are doubled, so a"b becomes "a""b" and field names
// with blanks or punctuation stay one name.
std::string Quoted(const std::string& name) {
  std::string quoted = "\"";
  for (char c : name) {
    quoted += c;
    if (c == '"') quoted += '"';
  }
  return quoted + "\"";
}

bool Exec(sqlite3* db, const std::string& sql, std::string& error) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return true;
  // SQLite allocates the message, so it is copied into error before being freed; freeing null does
  // nothing.
  error = message != nullptr ? message : sqlite3_errmsg(db);
  sqlite3_free(message);
  return false;
}

bool ReadWholeFile(const std::string& path, std::string& contents, std::string& error) {
  if (const std::string problem = corvane::ReadOrdinaryFile(path, corvane::kAnyFileSize, contents);
      !problem.empty()) {
    error = "cannot read " + path + ": " + problem;
    return false;
  }
  return true;
}

// Left in place, the mark would become part of the first header field or the first category name.
// Texts shorter than three bytes pass through, as substr stops at the end.
std::string_view WithoutByteOrderMark(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  return text;
}

}  // namespace

// Built once from the search field table and kept in its order. Create uses the list both to check
// the header and to lay out the table's columns.
const std::vector<std::string>& PhonebookFields() {
  static const std::vector<std::string> fields = [] {
    std::vector<std::string> names;
    for (const corvane::SearchFieldEntry& entry : corvane::SearchFieldTable()) {
      names.push_back(entry.text);
    }
    return names;
  }();
  return fields;
}

// Gives nullopt for malformed UTF-8, for a character cut off at the end and for one that
// Windows-1252 lacks. Empty input gives an empty string.
std::optional<std::string> Utf8ToWindows1252(std::string_view utf8) {
  iconv_t converter = iconv_open("WINDOWS-1252", "UTF-8");
  if (converter == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  // Every character takes at least one byte of UTF-8 and exactly one of Windows-1252.
  std::string out(utf8.size(), '\0');
  char* in = const_cast<char*>(utf8.data());
  std::size_t inLeft = utf8.size();
  char* next = out.data();
  std::size_t outLeft = out.size();
  const std::size_t result = iconv(converter, &in, &inLeft, &next, &outLeft);
  iconv_close(converter);
  if (result == static_cast<std::size_t>(-1) || inLeft != 0) return std::nullopt;
  // Drops the unused tail: a two-byte é starts with two bytes of room, leaves one over and ends as
  // a string of size 1.
  out.resize(out.size() - outLeft);
  return out;
}

PhonebookWriter::PhonebookWriter(std::string dataFile, std::string building, std::size_t columns)
    : dataFile_(std::move(dataFile)), building_(std::move(building)), columns_(columns) {}

// A db_ that is still set means Finish did not complete, so the temporary file goes too. The
// statement is finalized first because sqlite3_close refuses while one is open; finalizing null
// does nothing.
PhonebookWriter::~PhonebookWriter() {
  sqlite3_finalize(insert_);
  if (db_ != nullptr) {
    sqlite3_close(db_);
    std::error_code ignored;
    fs::remove(building_, ignored);
  }
}

// Columns may be any subset of the phonebook fields in any order, each named once and spelled
// exactly as in the table. On any failure after the writer exists, returning null destroys it and
// so removes the temporary file.
std::unique_ptr<PhonebookWriter> PhonebookWriter::Create(const std::string& dataFile,
                                                         const std::vector<std::string>& columns,
                                                         std::string& error) {
  const std::vector<std::string>& fields = PhonebookFields();
  std::set<std::string> seen;
  for (const std::string& column : columns) {
    if (std::find(fields.begin(), fields.end(), column) == fields.end()) {
      error = "\"" + column + "\" is not a phonebook field";
      return nullptr;
    }
    if (!seen.insert(column).second) {
      error = "the field \"" + column + "\" is named twice";
      return nullptr;
    }
  }

  std::unique_ptr<PhonebookWriter> writer(
      new PhonebookWriter(dataFile, dataFile + ".building", columns.size()));
  std::error_code ignored;
  // A leftover from an interrupted build would already hold the tables, and CREATE TABLE would
  // then fail.
  fs::remove(writer->building_, ignored);
  if (sqlite3_open_v2(writer->building_.c_str(), &writer->db_,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    error = "cannot create " + writer->building_ + ": " + sqlite3_errmsg(writer->db_);
    return nullptr;
  }

  // Every phonebook field gets a column, even one the CSV does not name; that column stays NULL.
  // The record column is not in the INSERT, so SQLite numbers the entries 1, 2, 3 in the order
  // they are added.
  std::string table =
      std::string("CREATE TABLE ") + kEntriesTable + " (" + kRecordColumn + " INTEGER PRIMARY KEY";
  for (const std::string& field : fields) table += ", " + Quoted(field) + " BLOB";
  table += ")";
  std::string insert = std::string("INSERT INTO ") + kEntriesTable + " (";
  std::string values;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    insert += (i ? ", " : "") + Quoted(columns[i]);
    values += i ? ", ?" : "?";
  }
  insert += ") VALUES (" + values + ")";
  // SQLite has no INSERT with an empty column list, so this case needs its own form.
  if (columns.empty()) insert = std::string("INSERT INTO ") + kEntriesTable + " DEFAULT VALUES";

  // The file is private until Finish renames it, so a crash only leaves a stray temporary.
  if (!Exec(writer->db_, "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF", error) ||
      !Exec(writer->db_, "BEGIN", error) || !Exec(writer->db_, table, error) ||
      !Exec(writer->db_,
            std::string("CREATE TABLE ") + kIndexesTable +
                " (number INTEGER PRIMARY KEY, field TEXT NOT NULL)",
            error)) {
    return nullptr;
  }
  // Preparing resolves table and column names, so it has to follow the CREATE TABLE.
  if (sqlite3_prepare_v2(writer->db_, insert.c_str(), -1, &writer->insert_, nullptr) != SQLITE_OK) {
    error = sqlite3_errmsg(writer->db_);
    return nullptr;
  }
  return writer;
}

// Values must be in the order of the columns given to Create. Must not be called after Finish,
// which gives up the statement.
bool PhonebookWriter::Add(const std::vector<std::string>& values, std::string& error) {
  if (values.size() != columns_) {
    error = "an entry has " + std::to_string(values.size()) + " values for " +
            std::to_string(columns_) + " fields";
    return false;
  }
  for (std::size_t i = 0; i < values.size(); ++i) {
    const int parameter = static_cast<int>(i + 1);
    // Empty values are stored as NULL, the same as fields the CSV leaves out. The explicit bind is
    // needed because sqlite3_reset keeps the previous entry's bindings.
    if (values[i].empty()) {
      sqlite3_bind_null(insert_, parameter);
    } else {
      sqlite3_bind_blob(insert_, parameter, values[i].data(), static_cast<int>(values[i].size()),
                        SQLITE_TRANSIENT);
    }
  }
  const int step = sqlite3_step(insert_);
  sqlite3_reset(insert_);
  if (step != SQLITE_DONE) {
    error = sqlite3_errmsg(db_);
    return false;
  }
  return true;
}

// Creates the indexes only now, with all rows present, then commits the transaction that Create
// began, closes the database and renames it into place. An existing data file is untouched until
// that rename.
bool PhonebookWriter::Finish(std::string& error) {
  for (const IndexDefinition& index : kStandardIndexes) {
    const std::string number = std::to_string(index.number);
    if (!Exec(db_,
              "CREATE INDEX isam_index_" + number + " ON " + kEntriesTable + " (" +
                  Quoted(index.field) + ")",
              error) ||
        !Exec(db_,
              std::string("INSERT INTO ") + kIndexesTable + " VALUES (" + number + ", " + "'" +
                  index.field + "')",
              error)) {
      return false;
    }
  }
  if (!Exec(db_, "PRAGMA user_version = " + std::to_string(kPhonebookFormatVersion), error) ||
      !Exec(db_, "COMMIT", error)) {
    return false;
  }
  sqlite3_finalize(insert_);
  // Keeps the destructor from finalizing the statement a second time.
  insert_ = nullptr;
  if (sqlite3_close(db_) != SQLITE_OK) {
    error = "cannot complete " + building_;
    return false;
  }
  // From here on the destructor leaves the file alone, so a failed rename has to remove it below.
  db_ = nullptr;
  std::error_code failed;
  fs::rename(building_, dataFile_, failed);
  if (failed) {
    error = "cannot write " + dataFile_ + ": " + failed.message();
    fs::remove(building_, failed);
    return false;
  }
  return true;
}

namespace {

bool CheckCategoryNames(const std::vector<std::string>& names, std::string& error) {
  if (names.size() > kCategoryRecords) {
    error = "there are " + std::to_string(names.size()) + " category names; at most " +
            std::to_string(kCategoryRecords) + " fit";
    return false;
  }
  for (std::size_t n = 0; n < names.size(); ++n) {
    // A name of exactly kCategoryRecordBytes is allowed; it fills its record and leaves no zero
    // byte after it.
    if (names[n].size() > kCategoryRecordBytes) {
      error = "category name " + std::to_string(n + 1) + " is longer than " +
              std::to_string(kCategoryRecordBytes) + " bytes";
      return false;
    }
  }
  return true;
}

}  // namespace

bool WriteCategoryNamesFile(const std::string& path, const std::vector<std::string>& names,
                            std::string& error) {
  if (!CheckCategoryNames(names, error)) return false;
  // The file has the same size however many names there are: name n, counted from 0, starts at n *
  // kCategoryRecordBytes, and unused bytes stay zero. The check above keeps a name from running
  // into the next record.
  std::string records(kCategoryRecords * kCategoryRecordBytes, '\0');
  for (std::size_t n = 0; n < names.size(); ++n) {
    records.replace(n * kCategoryRecordBytes, names[n].size(), names[n]);
  }
  if (const std::string problem = corvane::ReplaceFileContents(path, records); !problem.empty()) {
    error = "cannot write " + path + ": " + problem;
    return false;
  }
  return true;
}

// Splits the text in one pass, with doubled quotes inside a quoted field standing for one. The
// line a,"b ""c""" gives the fields a and b "c". Commas and line ends inside quotes belong to the
// field. A blank line gives a row with one empty field.
std::optional<std::vector<std::vector<std::string>>> ParseCsv(std::string_view text,
                                                              std::string& error) {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> row;
  std::string field;
  bool quoted = false;        // inside a quoted field
  bool fieldStarted = false;  // the current row has at least one field begun
  std::size_t line = 1;
  const auto endField = [&] {
    row.push_back(std::move(field));
    field.clear();
  };
  const auto endRow = [&] {
    endField();
    rows.push_back(std::move(row));
    row.clear();
    fieldStarted = false;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '"') {
        if (i + 1 < text.size() && text[i + 1] == '"') {
          field += '"';
          ++i;
        } else {
          quoted = false;
        }
      } else {
        if (c == '\n') ++line;
        field += c;
      }
      continue;
    }
    switch (c) {
      case '"':
        if (!field.empty()) {
          error = "line " + std::to_string(line) + ": a quote inside an unquoted field";
          return std::nullopt;
        }
        quoted = true;
        fieldStarted = true;
        break;
      case ',':
        endField();
        fieldStarted = true;
        break;
      case '\r':
        // In a CRLF the CR is skipped and the LF ends the row, so the pair counts once; a lone CR
        // ends the row itself.
        if (i + 1 < text.size() && text[i + 1] == '\n') break;
        [[fallthrough]];
      case '\n':
        endRow();
        ++line;
        break;
      default:
        field += c;
        fieldStarted = true;
    }
  }
  if (quoted) {
    error = "line " + std::to_string(line) + ": a quoted field does not end";
    return std::nullopt;
  }
  // Ends a last row that has no line end. The flag matters when the field is empty: a text ending
  // in "a," still yields two fields, while one ending in a line end adds no row.
  if (fieldStarted || !field.empty()) endRow();
  return rows;
}

bool BuildPhonebookFolder(const std::string& entriesCsv, const std::string& categoriesText,
                          const std::string& outDir, std::string& error) {
  std::string csv, categories;
  if (!ReadWholeFile(entriesCsv, csv, error) || !ReadWholeFile(categoriesText, categories, error)) {
    return false;
  }

  std::vector<std::string> names;
  {
    std::istringstream lines{std::string(WithoutByteOrderMark(categories))};
    std::string name;
    while (std::getline(lines, name)) {
      // An empty line is kept as an empty name, since a name's position decides its record. For
      // the same reason names.size() + 1 is the current line number.
      if (!name.empty() && name.back() == '\r') name.pop_back();
      std::optional<std::string> converted = Utf8ToWindows1252(name);
      if (!converted) {
        error = categoriesText + ", line " + std::to_string(names.size() + 1) +
                ": not UTF-8 text that Windows-1252 can hold";
        return false;
      }
      names.push_back(std::move(*converted));
    }
  }
  // Both files are checked before either is written, so a refused build leaves neither.
  if (!CheckCategoryNames(names, error)) {
    error = categoriesText + ": " + error;
    return false;
  }

  std::optional<std::vector<std::vector<std::string>>> rows =
      ParseCsv(WithoutByteOrderMark(csv), error);
  if (!rows) {
    error = entriesCsv + ", " + error;
    return false;
  }
  if (rows->empty()) {
    error = entriesCsv + ": no header row naming the fields";
    return false;
  }

  std::error_code failed;
  fs::create_directories(outDir, failed);
  if (failed) {
    error = "cannot create " + outDir + ": " + failed.message();
    return false;
  }
  // Joining an empty part adds a trailing separator, so file names can simply be appended.
  const std::string folder = (fs::path(outDir) / "").string();

  // Refers into rows, which the loop below edits in place but must not resize.
  const std::vector<std::string>& header = rows->front();
  std::unique_ptr<PhonebookWriter> writer =
      PhonebookWriter::Create(folder + kDataFileName, header, error);
  if (!writer) {
    error = entriesCsv + ": " + error;
    return false;
  }
  for (std::size_t r = 1; r < rows->size(); ++r) {
    std::vector<std::string>& values = (*rows)[r];
    // Counts rows with the header as row 1, not lines; a quoted field may span several lines.
    const std::string where = entriesCsv + ", row " + std::to_string(r + 1);
    // With a single-column header, an entry whose only value is empty looks the same and is
    // skipped too.
    if (values.size() == 1 && values[0].empty()) continue;  // a blank line
    if (values.size() != header.size()) {
      error = where + ": " + std::to_string(values.size()) + " fields where the header names " +
              std::to_string(header.size());
      return false;
    }
    for (std::string& value : values) {
      std::optional<std::string> converted = Utf8ToWindows1252(value);
      if (!converted) {
        error = where + ": not UTF-8 text that Windows-1252 can hold";
        return false;
      }
      value = std::move(*converted);
    }
    if (!writer->Add(values, error)) {
      error = where + ": " + error;
      return false;
    }
  }
  // The category file is written only once the data file is in place, so a failed Finish leaves an
  // earlier category file as it was.
  if (!writer->Finish(error)) return false;
  return WriteCategoryNamesFile(folder + kCategoryFileName, names, error);
}

}  // namespace vbis4032
