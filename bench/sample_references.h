#pragma once

// The references the import and command-line benchmarks store and exchange: count of them,
// named "Reference 000000" on, each with its phonebook in folder.

#include <cstdio>
#include <string>
#include <vector>

#include "maintenance/registry_file.h"

namespace corvane_bench {

inline std::vector<corvane::StoredReference> SampleReferences(int count,
                                                              const std::string& folder) {
  std::vector<corvane::StoredReference> references;
  references.reserve(count);
  for (int i = 0; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "Reference %06d", i);
    references.push_back({name,
                          {{"DisplayName", name},
                           {"Path", "C:\\Nimbra\\" + folder + "\\~phone.isd"},
                           {"EmailField", "0"},
                           {"EmailType", "SMTP"},
                           {"DisplayNameFormat", "L, F"},
                           {"SearchField", ""},
                           {"SearchValue", ""},
                           {"SearchLogic", ""},
                           {"OmitBlankAddresses", "N"}}});
  }
  return references;
}

}  // namespace corvane_bench
