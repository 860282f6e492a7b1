#pragma once

// A settings store in memory for the windows' tests: names match without regard to letter
// case (the stores' own rule, SameStoreName) and keep the case first written, as in the
// registry. Subsections list in the order in
// which they were created, an order of the store's own that no sorting of the names gives
// back, so a test sees whether a listing keeps the store's order. It can be told to refuse
// writes, and it logs every call.

#include <algorithm>
#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "platform/settings_store.h"

namespace corvane::testing {

class MemorySettingsStore : public SettingsStore {
 public:
  struct Call {
    std::string operation, section, key, value;
  };

  std::string ReadValue(const std::string& application, const std::string& section,
                        const std::string& key, const std::string& defaultValue) const override {
    auto s = sections_.find(Fold(application + "\\" + section));
    if (s == sections_.end()) return defaultValue;
    auto v = s->second.values.find(Fold(key));
    return v == s->second.values.end() ? defaultValue : v->second.second;
  }
  void WriteValue(const std::string& application, const std::string& section,
                  const std::string& key, const std::string& value) override {
    log.push_back({"Write", section, key, value});
    if (refuseWrites) throw StoreError("The settings store is read-only.");
    const std::string problem = SectionNameProblem(section);
    if (!problem.empty()) throw StoreError(problem);
    // Create every level, keeping the case first written.
    std::string path = application;
    std::string remaining = section;
    Touch(application, application);
    while (true) {
      const auto slash = remaining.find('\\');
      path += "\\" + remaining.substr(0, slash);
      Touch(path, remaining.substr(0, slash));
      if (slash == std::string::npos) break;
      remaining = remaining.substr(slash + 1);
    }
    auto& entry = sections_[Fold(path)].values[Fold(key)];
    if (entry.first.empty()) entry.first = key;
    entry.second = value;
  }
  void DeleteValue(const std::string& application, const std::string& section,
                   const std::string& key) override {
    log.push_back({"DeleteValue", section, key, ""});
    if (refuseWrites) throw StoreError("The settings store is read-only.");
    auto s = sections_.find(Fold(application + "\\" + section));
    if (s != sections_.end()) s->second.values.erase(Fold(key));
  }
  void DeleteSection(const std::string& application, const std::string& section) override {
    log.push_back({"DeleteSection", section, "", ""});
    if (refuseWrites) throw StoreError("The settings store is read-only.");
    const std::string prefix = Fold(application + "\\" + section);
    for (auto it = sections_.begin(); it != sections_.end();) {
      const bool below = it->first == prefix || it->first.rfind(prefix + "\\", 0) == 0;
      it = below ? sections_.erase(it) : std::next(it);
    }
  }
  std::vector<std::string> ListSubsections(const std::string& application,
                                           const std::string& section) const override {
    const std::string prefix = Fold(application + "\\" + section) + "\\";
    std::vector<const Section*> below;
    for (const auto& [folded, entry] : sections_) {
      if (folded.rfind(prefix, 0) == 0 && folded.find('\\', prefix.size()) == std::string::npos) {
        below.push_back(&entry);
      }
    }
    std::sort(below.begin(), below.end(),
              [](const Section* a, const Section* b) { return a->created < b->created; });
    std::vector<std::string> names;
    for (const Section* entry : below) names.push_back(entry->name);
    return names;
  }

  // Writes a whole reference as a test fixture, bypassing the log.
  void Put(const std::string& section, const std::string& key, const std::string& value) {
    const bool refusing = refuseWrites;
    refuseWrites = false;
    WriteValue("NIMBRA", section, key, value);
    refuseWrites = refusing;
    log.pop_back();
  }
  bool HasKey(const std::string& section, const std::string& key) const {
    return ReadValue("NIMBRA", section, key, "\x01missing") != "\x01missing";
  }
  bool HasSection(const std::string& section) const {
    return sections_.count(Fold("NIMBRA\\" + section)) != 0;
  }

  bool refuseWrites = false;
  std::vector<Call> log;

 private:
  struct Section {
    std::string name;
    long created = 0;  // the section's place in the order of creation
    std::map<std::string, std::pair<std::string, std::string>>
        values;  // folded key -> (key, value)
  };
  static std::string Fold(const std::string& text) { return FoldedStoreName(text); }
  void Touch(const std::string& path, const std::string& name) {
    auto& s = sections_[Fold(path)];
    if (s.name.empty()) {
      s.name = name;
      s.created = ++creations_;
    }
  }
  std::map<std::string, Section> sections_;
  long creations_ = 0;
};

}  // namespace corvane::testing
