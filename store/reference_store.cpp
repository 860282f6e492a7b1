/*
 * Maps operations on named references onto a SettingsStore, turning a name into a section path and
 * each setting into a text value in that section. Writing or deleting a reference first checks the
 * name and throws StoreError before the store is touched, whereas reads pass the name on
 * unchecked. The listings that filter by Path all run through VisitReferencesWithPath, which
 * enumerates once and then asks the store whether that enumeration failed. The only state is the
 * reference to the store, which must outlive this object.
 */
#include "store/reference_store.h"

#include "platform/native_text.h"

namespace corvane {

using namespace reference_keys;

// Joins without checking: "Work\Home" becomes "Address Books\Work\Home", one level deeper than
// "Work".
std::string ReferenceStore::SectionFor(const std::string& name) {
  return std::string(kAddressBooks) + "\\" + name;
}

std::string ReferenceStore::NameProblem(const std::string& name) {
  std::string problem = AddressProblem(name);
  if (!problem.empty()) return problem;
  // A registry file writes the name into its key's line: a line break there would end the
  // key and start whatever follows, and no registry editor reads other control characters
  // back as they were.
  const std::u16string wide = NativeToUtf16(name);
  // Tested on UTF-16 units rather than bytes, since a byte in this range may be part of a letter:
  // in UTF-8, "À" is C3 80, but its single unit is 0x00C0 and passes.
  for (char16_t c : wide) {
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
      return "The name must not hold a line break, a tab or another control character.";
    }
  }
  // Bytes that the conversion had to replace or drop do not survive the way back, so the loop
  // above would have judged a text other than name.
  if (Utf16ToNative(wide) != name) return "The name holds bytes that are not text.";
  return {};
}

std::string ReferenceStore::AddressProblem(const std::string& name) {
  if (name.empty()) return "The reference has no name.";
  // The name's own fault first, so that the message speaks of what the user typed: a
  // leading backslash would otherwise read as two in a row behind "Address Books".
  std::string problem = SectionNameProblem(name);
  if (problem.empty()) problem = SectionNameProblem(SectionFor(name));
  return problem;
}

// Does not report a refused name: the registry store answers it with the default, so refused,
// missing and stored-empty all come back as "".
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
    store_.WriteSection(kApplication, section, [&](SectionWriter& values) {
      values.Write(kDisplayName, name);
      values.Write(kPath, path);
      values.Write(kEmailField, emailField);
      values.Write(kEmailType, kEmailTypeSmtp);
      values.Write(kDisplayNameFormat, displayNameFormat);
      // The empty search texts are written, not skipped, so that saving over an existing reference
      // clears its earlier search. A SearchValueTwo left behind is then ignored by ReadReference,
      // because SearchLogic is no longer "BT".
      values.Write(kSearchField, "");
      values.Write(kSearchValue, "");
      values.Write(kSearchLogic, "");
      values.Write(kOmitBlankAddresses, "N");
    });
  });
}

void ReferenceStore::WriteEditorReference(const ReferenceSettings& values) {
  // DisplayName also selects the section, so saving under a changed name writes a second reference
  // and leaves the earlier one in place.
  const std::string problem = NameProblem(values.DisplayName);
  if (!problem.empty()) throw StoreError(problem);
  const std::string section = SectionFor(values.DisplayName);
  store_.WriteGroup([&] {
    store_.WriteSection(kApplication, section, [&](SectionWriter& stored) {
      stored.Write(kDisplayName, values.DisplayName);
      stored.Write(kPath, values.Path);
      stored.Write(kEmailField, values.EmailField);
      stored.Write(kEmailType, kEmailTypeSmtp);
      stored.Write(kDisplayNameFormat, values.DisplayNameFormat);
      stored.Write(kSearchField, values.SearchField);
      stored.Write(kSearchValue, values.SearchValue);
      stored.Write(kSearchLogic, values.SearchLogic);
      // The comparison is exact: "bt" takes the other branch and loses a stored second value. That
      // branch reads first, so nothing is deleted when the value is missing or empty.
      if (values.SearchLogic == "BT") {
        stored.Write(kSearchValueTwo, values.SearchValueTwo);
      } else if (!stored.Read(kSearchValueTwo, "").empty()) {
        stored.Delete(kSearchValueTwo);
      }
      stored.Write(kOmitBlankAddresses, values.OmitBlankAddresses);
    });
  });
}

void ReferenceStore::DeleteReference(const std::string& name) {
  // An empty or malformed name must never reach the store: "Address Books\" alone would
  // name every reference at once.
  const std::string problem = AddressProblem(name);
  if (!problem.empty()) throw StoreError(problem);
  // On the registry store this takes nested sections too, so deleting "Work" removes "Work\Home",
  // and a section that is already gone counts as success.
  store_.DeleteSection(kApplication, SectionFor(name));
}

// Each key is a separate read outside any group, so a change by another program in between can mix
// old and new values. An unknown name gives all fields empty, not an error.
ReferenceSettings ReferenceStore::ReadReference(const std::string& name) const {
  ReferenceSettings values;
  values.DisplayName = ReadKey(name, kDisplayName);
  values.Path = ReadKey(name, kPath);
  values.EmailField = ReadKey(name, kEmailField);
  values.EmailType = ReadKey(name, kEmailType);
  values.DisplayNameFormat = ReadKey(name, kDisplayNameFormat);
  values.SearchField = ReadKey(name, kSearchField);
  values.SearchValue = ReadKey(name, kSearchValue);
  values.SearchLogic = ReadKey(name, kSearchLogic);
  // Depends on SearchLogic having been read above.
  if (values.SearchLogic == "BT") values.SearchValueTwo = ReadKey(name, kSearchValueTwo);
  values.OmitBlankAddresses = ReadKey(name, kOmitBlankAddresses);
  return values;
}

std::vector<std::string> ReferenceStore::ListReferences() const {
  std::vector<std::string> names;
  // If the visit throws, the partly filled vector is discarded with the exception.
  VisitReferences([&](std::string_view name) { names.emplace_back(name); });
  return names;
}

void ReferenceStore::VisitReferences(const std::function<void(std::string_view)>& visit) const {
  VisitReferencesWithPath([&](std::string_view name, std::string_view) { visit(name); });
}

void ReferenceStore::VisitReferencesWithPath(
    const std::function<void(std::string_view name, std::string_view path)>& visit) const {
  // Enumeration first, then each name's Path, as the provider's listing does; the store
  // may hand over both at once.
  store_.VisitSubsectionsWithValue(kApplication, kAddressBooks, kPath, "",
                                   [&](std::string_view name, std::string_view path) {
                                     // A section without a Path arrives here as "" and is dropped,
                                     // while "C:\Data\book~Phone.dat" is kept.
                                     if (PathNamesPhonebook(path)) visit(name, path);
                                   });
  ThrowIfReadFailed();
}

// Applies no Path filter, so it also returns sections that ListReferences leaves out.
std::vector<std::string> ReferenceStore::ListSections() const {
  std::vector<std::string> sections = store_.ListSubsections(kApplication, kAddressBooks);
  ThrowIfReadFailed();
  return sections;
}

void ReferenceStore::ThrowIfReadFailed() const {
  // The listing calls return no status, so a failure shows only in Problem(), which has to be
  // asked after the listing has run.
  if (std::string problem = store_.Problem(); !problem.empty()) throw StoreError(problem);
}

// "Yes" stands in only for a missing value; on the registry store a stored empty text comes back
// empty.
std::string ReferenceStore::ReadWizardPreference() const {
  return store_.ReadValue(kApplication, kMainSection, kWizardPreferenceKey, "Yes");
}

void ReferenceStore::WriteWizardPreference(const std::string& value) {
  store_.WriteValue(kApplication, kMainSection, kWizardPreferenceKey, value);
}

std::string ReferenceStore::ReadDefaultFolder() const {
  return store_.ReadValue(kApplication, kSettingsSection, kDefaultFolderKey, "");
}

std::string ReferenceStore::ReadPhonebookAccess() const {
  return store_.ReadValue(kApplication, kSettingsSection, kPhonebookAccessKey, "");
}

}  // namespace corvane
