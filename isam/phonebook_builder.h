#pragma once

// Writes phonebook folders that the ISAM library and Corvane's category reader read: the data
// file "~phone.isd" (layout in phonebook_format.h) and the category names file "~phone.ist"
// (24 records of 50 bytes). Used by the corvane-phonebook tool, the tests and the benchmarks.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace vbis4032 {

inline constexpr const char* kDataFileName = "~phone.isd";
inline constexpr const char* kCategoryFileName = "~phone.ist";
inline constexpr std::size_t kCategoryRecordBytes = 50;
inline constexpr std::size_t kCategoryRecords = 24;

// The phonebook's fields, named as the search field list names them, in that list's order.
const std::vector<std::string>& PhonebookFields();

// UTF-8 to Windows-1252; nothing when the text is not UTF-8 or has a character that
// Windows-1252 lacks.
std::optional<std::string> Utf8ToWindows1252(std::string_view utf8);

// Builds one data file. The file appears under its name only when Finish succeeds; until
// then the entries go to a temporary file beside it.
class PhonebookWriter {
 public:
  // columns: the fields that each Add supplies, in order; each must be a phonebook field,
  // at most once.
  static std::unique_ptr<PhonebookWriter> Create(const std::string& dataFile,
                                                 const std::vector<std::string>& columns,
                                                 std::string& error);
  ~PhonebookWriter();
  PhonebookWriter(const PhonebookWriter&) = delete;
  PhonebookWriter& operator=(const PhonebookWriter&) = delete;

  // One entry: Windows-1252 values in column order; an empty value leaves the field empty.
  bool Add(const std::vector<std::string>& values, std::string& error);
  // Builds the indexes and puts the file in place.
  bool Finish(std::string& error);

 private:
  PhonebookWriter(std::string dataFile, std::string building, std::size_t columns);
  std::string dataFile_;
  std::string building_;
  std::size_t columns_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* insert_ = nullptr;
};

// names: Windows-1252, at most 24, each at most 50 bytes; missing and empty names give
// records of zero bytes.
bool WriteCategoryNamesFile(const std::string& path, const std::vector<std::string>& names,
                            std::string& error);

// Splits CSV text (RFC 4180: commas, double quotes, CRLF or LF) into rows of fields.
std::optional<std::vector<std::vector<std::string>>> ParseCsv(std::string_view text,
                                                              std::string& error);

// The tool's whole job: outDir/~phone.isd from a UTF-8 CSV whose header row names the
// fields, outDir/~phone.ist from a UTF-8 text of one category name a line (an empty line is
// an empty name). outDir is created when missing.
bool BuildPhonebookFolder(const std::string& entriesCsv, const std::string& categoriesText,
                          const std::string& outDir, std::string& error);

}  // namespace vbis4032
