#include "store/reference_store.h"

namespace corvane {

namespace {

constexpr char kSearchValueTwo[] = "SearchValueTwo";

}  // namespace

std::string ReferenceStore::SectionFor(const std::string& name) {
  return std::string(kAddressBooks) + "\\" + name;
}

std::string ReferenceStore::NameProblem(const std::string& name) {
  if (name.empty()) return "The reference has no name.";
  // The name's own fault first, so that the message speaks of what the user typed: a
  // leading backslash would otherwise read as two in a row behind "Address Books".
  std::string problem = SectionNameProblem(name);
  if (problem.empty()) problem = SectionNameProblem(SectionFor(name));
  return problem;
}

std::string ReferenceStore::ReadKey(const std::string& name, const std::string& key) const {
  return store_.ReadValue(kApplication, SectionFor(name), key, "");
}

void ReferenceStore::WriteWizardReference(const std::string& name, const std::string& path,
                                          const std::string& emailField,
                                          const std::string& displayNameFormat) {
  const std::string problem = NameProblem(name);
  if (!problem.empty()) throw StoreError(problem);
  const std::string section = SectionFor(name);
  store_.WriteGroup([&] {
    auto write = [&](const char* key, const std::string& value) {
      store_.WriteValue(kApplication, section, key, value);
    };
    write("DisplayName", name);
    write("Path", path);
    write("EmailField", emailField);
    write("EmailType", "SMTP");
    write("DisplayNameFormat", displayNameFormat);
    write("SearchField", "");
    write("SearchValue", "");
    write("SearchLogic", "");
    write("OmitBlankAddresses", "N");
  });
}

void ReferenceStore::WriteEditorReference(const ReferenceSettings& values) {
  const std::string problem = NameProblem(values.DisplayName);
  if (!problem.empty()) throw StoreError(problem);
  const std::string section = SectionFor(values.DisplayName);
  store_.WriteGroup([&] {
    auto write = [&](const char* key, const std::string& value) {
      store_.WriteValue(kApplication, section, key, value);
    };
    write("DisplayName", values.DisplayName);
    write("Path", values.Path);
    write("EmailField", values.EmailField);
    write("EmailType", "SMTP");
    write("DisplayNameFormat", values.DisplayNameFormat);
    write("SearchField", values.SearchField);
    write("SearchValue", values.SearchValue);
    write("SearchLogic", values.SearchLogic);
    if (values.SearchLogic == "BT") {
      write(kSearchValueTwo, values.SearchValueTwo);
    } else if (!store_.ReadValue(kApplication, section, kSearchValueTwo, "").empty()) {
      store_.DeleteValue(kApplication, section, kSearchValueTwo);
    }
    write("OmitBlankAddresses", values.OmitBlankAddresses);
  });
}

void ReferenceStore::DeleteReference(const std::string& name) {
  // An empty or malformed name must never reach the store: "Address Books\" alone would
  // name every reference at once.
  const std::string problem = NameProblem(name);
  if (!problem.empty()) throw StoreError(problem);
  store_.DeleteSection(kApplication, SectionFor(name));
}

ReferenceSettings ReferenceStore::ReadReference(const std::string& name) const {
  ReferenceSettings values;
  values.DisplayName = ReadKey(name, "DisplayName");
  values.Path = ReadKey(name, "Path");
  values.EmailField = ReadKey(name, "EmailField");
  values.EmailType = ReadKey(name, "EmailType");
  values.DisplayNameFormat = ReadKey(name, "DisplayNameFormat");
  values.SearchField = ReadKey(name, "SearchField");
  values.SearchValue = ReadKey(name, "SearchValue");
  values.SearchLogic = ReadKey(name, "SearchLogic");
  if (values.SearchLogic == "BT") values.SearchValueTwo = ReadKey(name, kSearchValueTwo);
  values.OmitBlankAddresses = ReadKey(name, "OmitBlankAddresses");
  return values;
}

std::vector<std::string> ReferenceStore::ListReferences() const {
  // Enumeration first, then each name's Path, as the provider's listing does; the store
  // may hand over both at once.
  std::vector<std::string> names;
  store_.VisitSubsectionsWithValue(kApplication, kAddressBooks, "Path", "",
                                   [&](std::string_view name, std::string_view path) {
                                     if (PathNamesPhonebook(path)) names.emplace_back(name);
                                   });
  return names;
}

std::string ReferenceStore::ReadWizardPreference() const {
  return store_.ReadValue(kApplication, kMainSection, kWizardPreferenceKey, "Yes");
}

void ReferenceStore::WriteWizardPreference(const std::string& value) {
  store_.WriteValue(kApplication, kMainSection, kWizardPreferenceKey, value);
}

std::string ReferenceStore::ReadDefaultFolder() const {
  return store_.ReadValue(kApplication, kSettingsSection, kDefaultFolderKey, "");
}

}  // namespace corvane
