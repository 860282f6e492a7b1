#pragma once

// The distinct overlay values of a phonebook: the keys of index 5 of its data file, walked
// through the ISAM library, each distinct key once in the index's key order.

#include <string>
#include <vector>

#include "platform/isam_library.h"

namespace corvane {

// Walks index 5 of the data file named by phonebookPath (normally ending in "~phone.isd")
// and returns the keys as delivered (Windows-1252 bytes). Never reports an error: a missing
// library or phonebook gives an empty list.
std::vector<std::string> WalkOverlayValues(IsamLibrary& library, const std::string& phonebookPath,
                                           const std::string& accessText);

}  // namespace corvane
