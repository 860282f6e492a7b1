#pragma once

// A settings store, a phonebook folder and a Windows system directory in a fresh temporary
// folder (support/temp_folder.h), for the reference check and corvane-cli. The store is the
// portable SQLite store where this build has one, the memory store on Windows (whose own
// store is the registry).

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/settings_store.h"
#include "store/reference_store.h"
#include "support/memory_settings_store.h"
#include "support/temp_folder.h"

namespace corvane::testing {

// Forwards to a store that the fixture keeps, so that each command may open "its" store.
class ForwardingStore : public SettingsStore {
 public:
  explicit ForwardingStore(SettingsStore& inner) : inner_(inner) {}
  std::string ReadValue(const std::string& a, const std::string& s, const std::string& k,
                        const std::string& d) const override {
    return inner_.ReadValue(a, s, k, d);
  }
  void WriteValue(const std::string& a, const std::string& s, const std::string& k,
                  const std::string& v) override {
    inner_.WriteValue(a, s, k, v);
  }
  void DeleteValue(const std::string& a, const std::string& s, const std::string& k) override {
    inner_.DeleteValue(a, s, k);
  }
  void DeleteSection(const std::string& a, const std::string& s) override {
    inner_.DeleteSection(a, s);
  }
  std::vector<std::string> ListSubsections(const std::string& a,
                                           const std::string& s) const override {
    return inner_.ListSubsections(a, s);
  }
  void VisitSubsectionsWithValue(
      const std::string& a, const std::string& s, const std::string& k, const std::string& d,
      const std::function<void(std::string_view, std::string_view)>& visit) const override {
    inner_.VisitSubsectionsWithValue(a, s, k, d, visit);
  }
  void VisitSubsectionsWithValues(
      const std::string& a, const std::string& s, const std::vector<std::string>& keys,
      const std::function<void(std::string_view,
                               const std::vector<std::optional<std::string_view>>&)>& visit)
      const override {
    inner_.VisitSubsectionsWithValues(a, s, keys, visit);
  }
  void WriteGroup(const std::function<void()>& work) override { inner_.WriteGroup(work); }
  std::string Problem() const override { return inner_.Problem(); }
  bool Locked() const override { return inner_.Locked(); }

 private:
  SettingsStore& inner_;
};

class CliFolder {
 public:
  CliFolder() {
    std::filesystem::create_directories(SystemDirectory());
#ifdef _WIN32
    store_ = std::make_unique<MemorySettingsStore>();
#else
    store_ = OpenSqliteSettingsStore(File("settings.sqlite3"));
#endif
    references_ = std::make_unique<ReferenceStore>(*store_);
  }
  std::string File(const std::string& name) const { return root_.File(name); }
  // A Wine prefix's system directory: the service file and the provider lie here.
  std::string SystemDirectory() const {
    return (std::filesystem::path(root_.Path()) / "wine" / "drive_c" / "windows" / "system32")
        .string();
  }
  void Write(const std::string& path, const std::string& bytes) const {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  std::string SystemFile(const std::string& name) const {
#ifdef _WIN32
    return SystemDirectory() + "\\" + name;
#else
    return SystemDirectory() + "/" + name;
#endif
  }

  SettingsStore& Store() { return *store_; }
  ReferenceStore& References() { return *references_; }
  std::unique_ptr<SettingsStore> OpenStore() { return std::make_unique<ForwardingStore>(*store_); }

 private:
  // Declared first, so that the folder goes only after the store that has its file open.
  TempFolder root_;
  std::unique_ptr<SettingsStore> store_;
  std::unique_ptr<ReferenceStore> references_;
};

}  // namespace corvane::testing
