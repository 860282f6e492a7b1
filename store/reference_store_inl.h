#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// "~phone" in any letter case. The search text is ASCII, so ASCII upper-casing decides it
// alone and the process locale has no say.
inline bool PathNamesPhonebook(std::string_view path) {
  constexpr std::string_view kRest = "PHONE";
  for (std::size_t tilde = path.find('~'); tilde != std::string_view::npos;
       tilde = path.find('~', tilde + 1)) {
    if (path.size() - tilde - 1 < kRest.size()) return false;
    std::size_t i = 0;
    while (i < kRest.size()) {
      char c = path[tilde + 1 + i];
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      if (c != kRest[i]) break;
      ++i;
    }
    if (i == kRest.size()) return true;
  }
  return false;
}

template <typename PathOf>
std::vector<std::string> KeepPhonebookReferences(const std::vector<std::string>& names,
                                                 PathOf pathOf) {
  std::vector<std::string> kept;
  kept.reserve(names.size());
  for (const std::string& name : names) {
    if (PathNamesPhonebook(pathOf(name))) kept.push_back(name);
  }
  return kept;
}

}  // namespace corvane
