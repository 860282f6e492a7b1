#include <cstddef>

#include "platform/settings_store.h"

namespace corvane {

namespace {

// Characters, not bytes: a registry key name holds at most 255 characters. Native texts are
// UTF-8 off Windows, single-byte ANSI on Windows.
std::size_t CharacterCount(const std::string& text) {
#ifdef _WIN32
  return text.size();
#else
  std::size_t count = 0;
  for (unsigned char c : text) {
    if ((c & 0xC0) != 0x80) ++count;
  }
  return count;
#endif
}

StoreWaitObserver& WaitObserver() {
  static StoreWaitObserver observer;
  return observer;
}

}  // namespace

void SetStoreWaitObserver(StoreWaitObserver observer) { WaitObserver() = std::move(observer); }

void NotifyStoreWait(const StoreWait& wait) {
  if (WaitObserver()) WaitObserver()(wait);
}

std::string SectionNameProblem(const std::string& section) {
  constexpr std::size_t kMaxLevel = 255;
  if (section.empty()) return "The name is empty.";
  // The registry's single-byte routines end a name at a zero character, so such a name
  // would address a section above the one meant.
  if (section.find('\0') != std::string::npos) return "The name must not hold a zero character.";
  if (section.front() == '\\') return "The name must not begin with a backslash.";
  if (section.back() == '\\') return "The name must not end with a backslash.";
  std::size_t start = 0;
  while (start <= section.size()) {
    std::size_t end = section.find('\\', start);
    if (end == std::string::npos) end = section.size();
    const std::string level = section.substr(start, end - start);
    if (level.empty()) return "The name must not hold two backslashes in a row.";
    if (CharacterCount(level) > kMaxLevel) {
      return "A part of the name between backslashes is longer than 255 characters.";
    }
    start = end + 1;
  }
  return {};
}

std::string NamesProblem(const std::string& application, const std::string& section) {
  std::string problem = SectionNameProblem(application);
  if (!problem.empty())
    return "The application name \"" + application + "\" is refused: " + problem;
  problem = SectionNameProblem(section);
  if (!problem.empty()) return "The section name \"" + section + "\" is refused: " + problem;
  return {};
}

std::string NamesProblem(const std::string& application, const std::string& section,
                         const std::string& key) {
  std::string problem = NamesProblem(application, section);
  if (problem.empty() && key.find('\0') != std::string::npos) {
    problem = "The key name must not hold a zero character.";
  }
  return problem;
}

}  // namespace corvane
