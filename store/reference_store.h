#pragma once

// References as the address-book provider reads them: application "NIMBRA", one section
// "Address Books\<name>" per reference with ten text values, plus Corvane's two preferences.
// Every read goes to the store and every change is written at once; nothing is cached.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry_path.h"
#include "platform/settings_store.h"

namespace corvane {

inline constexpr char kApplication[] = "NIMBRA";
inline constexpr char kAddressBooks[] = "Address Books";
// The registry key that holds one key per reference, below HKEY_CURRENT_USER.
inline constexpr auto kReferencesRegistryKey =
    RegistryKeyPath(kRegistrySettingsRoot, kApplication, kAddressBooks);
inline constexpr char kMainSection[] = "Main";
inline constexpr char kWizardPreferenceKey[] = "Corvane Wizard";
inline constexpr char kSettingsSection[] = "Settings";
inline constexpr char kDefaultFolderKey[] = "DefaultFolder";
// The phonebook library's access text, a setting of its own in section "Settings".
inline constexpr char kPhonebookAccessKey[] = "PhonebookAccess";

// The stored keys of a reference, each named like its ReferenceSettings field. The provider
// reads these names, so they must be exact.
namespace reference_keys {
inline constexpr char kDisplayName[] = "DisplayName";
inline constexpr char kPath[] = "Path";
inline constexpr char kEmailField[] = "EmailField";
inline constexpr char kEmailType[] = "EmailType";
inline constexpr char kDisplayNameFormat[] = "DisplayNameFormat";
inline constexpr char kSearchField[] = "SearchField";
inline constexpr char kSearchValue[] = "SearchValue";
inline constexpr char kSearchLogic[] = "SearchLogic";
inline constexpr char kSearchValueTwo[] = "SearchValueTwo";
inline constexpr char kOmitBlankAddresses[] = "OmitBlankAddresses";
}  // namespace reference_keys

// The only EmailType either writer stores.
inline constexpr char kEmailTypeSmtp[] = "SMTP";

// The ten stored texts of one reference, under keys of the same names.
struct ReferenceSettings {
  std::string DisplayName;
  std::string Path;
  std::string EmailField;
  std::string EmailType;
  std::string DisplayNameFormat;
  std::string SearchField;
  std::string SearchValue;
  std::string SearchLogic;
  std::string SearchValueTwo;
  std::string OmitBlankAddresses;
};

class ReferenceStore {
 public:
  explicit ReferenceStore(SettingsStore& store) : store_(store) {}

  // "Address Books\" + name.
  static std::string SectionFor(const std::string& name);
  // Empty when name can be given to a reference that is written, otherwise the reason, for
  // the user: what AddressProblem refuses, and a name that a registry file cannot hold as the
  // same single key (a line break or another control character, bytes that are not text).
  static std::string NameProblem(const std::string& name);
  // Empty when name addresses a section below "Address Books" (see SectionNameProblem: a
  // backslash nests, an empty level does not), otherwise the reason. Reads and deletes only
  // ask this, so that a reference stored under a name that NameProblem refuses can still be
  // shown and removed.
  static std::string AddressProblem(const std::string& name);

  // One key of the reference, empty when missing.
  std::string ReadKey(const std::string& name, const std::string& key) const;
  // All ten keys as the editor's load reads them: SearchValueTwo only when SearchLogic is
  // "BT" (empty otherwise), every missing key empty.
  ReferenceSettings ReadReference(const std::string& name) const;

  // The wizard's finish: DisplayName, Path, EmailField, EmailType "SMTP", DisplayNameFormat,
  // SearchField, SearchValue, SearchLogic (all three empty) and OmitBlankAddresses "N", in
  // this order; SearchValueTwo is neither written nor removed. Throws StoreError; on the
  // portable store no reader sees part of the nine.
  void WriteWizardReference(const std::string& name, const std::string& path,
                            const std::string& emailField, const std::string& displayNameFormat);

  // The editor's Apply: the ten values in their order, values.DisplayName naming the
  // section. values.SearchValueTwo is written when values.SearchLogic is "BT"; otherwise a
  // stored non-empty SearchValueTwo is deleted. EmailType is always written "SMTP", whatever
  // values.EmailType holds. Throws StoreError; on the portable store no reader sees part of
  // the ten.
  void WriteEditorReference(const ReferenceSettings& values);

  // Removes the reference's section with all its keys. Throws StoreError.
  void DeleteReference(const std::string& name);

  // The names the main window lists at start-up: the sections below "Address Books" in
  // enumeration order, less those whose Path lacks "~phone" in any letter case. Throws
  // StoreError, with the store's Problem(), when the listing could not be read whole (another
  // program keeps the store locked, a read failed): a short list is never handed on.
  std::vector<std::string> ListReferences() const;
  // The same names, each handed to visit as it is read (the text lasts for the call only),
  // so that a long list is copied once, where the caller keeps it. Throws as ListReferences
  // once the listing ended short; the names visited until then are not the store's list.
  void VisitReferences(const std::function<void(std::string_view name)>& visit) const;
  // The same with each name's Path (both texts last for the call only).
  void VisitReferencesWithPath(
      const std::function<void(std::string_view name, std::string_view path)>& visit) const;
  // Every section below "Address Books", in enumeration order; throws as ListReferences.
  std::vector<std::string> ListSections() const;

  // "Corvane Wizard" of section "Main", "Yes" when missing.
  std::string ReadWizardPreference() const;
  void WriteWizardPreference(const std::string& value);  // throws StoreError
  // "DefaultFolder" of section "Settings", empty when missing.
  std::string ReadDefaultFolder() const;
  // "PhonebookAccess" of section "Settings", empty when missing.
  std::string ReadPhonebookAccess() const;

  SettingsStore& Store() const { return store_; }

 private:
  void ThrowIfReadFailed() const;

  SettingsStore& store_;
};

// The filter pass of the listing in one pass: keeps, in order, the names whose path (from
// pathOf) contains "~phone" in any letter case. It keeps exactly what the older walk kept
// (drop the first failing entry, start again from the top), since an entry's verdict does
// not depend on the others.
template <typename PathOf>
std::vector<std::string> KeepPhonebookReferences(const std::vector<std::string>& names,
                                                 PathOf pathOf);

}  // namespace corvane

#include "store/reference_store_inl.h"
