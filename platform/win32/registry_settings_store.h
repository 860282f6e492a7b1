#pragma once

// The Windows settings store: the registry below HKEY_CURRENT_USER, in the layout that the
// address-book provider reads (see platform/registry_path.h), every value a REG_SZ. Texts are the
// ANSI code page's bytes (the registry's single-byte routines).

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry_path.h"
#include "platform/settings_store.h"

namespace corvane {

class RegistrySettingsStore final : public SettingsStore {
 public:
  std::string ReadValue(const std::string& application, const std::string& section,
                        const std::string& key, const std::string& defaultValue) const override;
  void WriteValue(const std::string& application, const std::string& section,
                  const std::string& key, const std::string& value) override;
  void DeleteValue(const std::string& application, const std::string& section,
                   const std::string& key) override;
  void DeleteSection(const std::string& application, const std::string& section) override;
  // The section's key opened once, at the first write, with every level created as
  // WriteValue creates them; reads and deletes before that first write are the store's own.
  void WriteSection(const std::string& application, const std::string& section,
                    const std::function<void(SectionWriter& values)>& work) override;
  std::vector<std::string> ListSubsections(const std::string& application,
                                           const std::string& section) const override;
  void VisitSubsectionsWithValue(
      const std::string& application, const std::string& section, const std::string& key,
      const std::string& defaultValue,
      const std::function<void(std::string_view name, std::string_view value)>& visit)
      const override;
};

}  // namespace corvane
