#pragma once

#include <cctype>

namespace corvane {

inline bool PathNamesPhonebook(const std::string& path) {
  std::string upper = path;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper.find("~PHONE") != std::string::npos;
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
