#pragma once

// The contact manager's category names file "~phone.ist": records of 50 bytes, records 0 to
// 23 naming the categories. Read only; no error ever leaves these functions.

#include <array>
#include <cstdint>
#include <string>

namespace corvane {

inline constexpr std::size_t kCategoryRecordSize = 50;
inline constexpr std::size_t kCategoryNameCount = 24;

// The name held in record tRecord (from 0) of fileName, cleaned of fill; empty when the file
// is missing, cannot be opened or read.
std::string Binary_Get(const std::string& fileName, int16_t tRecord);

// The names file beside a reference's phonebook: the path less its last 10 characters, then
// "~phone.ist".
std::string CategoryNamesFileFor(const std::string& phonebookPath);

// The 24 names for a reference's phonebook path, records 0 to 23 in order. Windows-1252
// bytes as stored. A path shorter than 10 characters gives 24 empty names, opening nothing.
std::array<std::string, kCategoryNameCount> ReadCategoryNames(const std::string& phonebookPath);

}  // namespace corvane
