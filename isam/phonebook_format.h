#pragma once

// The layout of a phonebook data file "~phone.isd" as this library reads it and the
// phonebook builder writes it: one SQLite database.
//
//   entries(record INTEGER PRIMARY KEY, "<field>" BLOB, ...)   one column per phonebook
//       field, named as the search field list names it ("LastName", "Overlay",
//       "Custom Field  1", ...). Values are Windows-1252 bytes stored as BLOBs, so SQLite
//       orders them with memcmp; an empty field is NULL and is in no index.
//   isam_indexes(number INTEGER PRIMARY KEY, field TEXT)      which column each index
//       number keys; every listed column has an SQLite index of its own.
//   PRAGMA user_version = kPhonebookFormatVersion

namespace vbis4032 {

inline constexpr int kPhonebookFormatVersion = 1;
inline constexpr const char* kEntriesTable = "entries";
inline constexpr const char* kRecordColumn = "record";
inline constexpr const char* kIndexesTable = "isam_indexes";
inline constexpr const char* kDataFileExtension = ".isd";

struct IndexDefinition {
  int number;
  const char* field;
};
// The indexes a built phonebook carries; index 5 holds the overlay values.
inline constexpr IndexDefinition kStandardIndexes[] = {
    {1, "LastName"}, {2, "Company"}, {3, "FirstName"}, {5, "Overlay"}};

}  // namespace vbis4032
