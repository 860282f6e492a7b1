#pragma once

// The rules that the wizard and the editor apply alike to a reference they are about to
// write: which list entry a name already stands for, the telephone field the user types,
// the display name codes and the file dialog that picks a phonebook.

#include <cstddef>
#include <optional>
#include <string>

namespace corvane {

class ReferenceStore;

// The list entry that a name would overwrite. The store matches section names without regard
// to letter case, so an entry that differs from name only in case names the same reference;
// an entry equal to name wins over an earlier one that differs in case. entryAt(row) gives
// the text of row 0 to count - 1; sameIgnoringCase compares two texts without regard to
// letter case, in the caller's text type. Nothing when no entry names the reference.
template <typename Text, typename EntryAt, typename SameIgnoringCase>
std::optional<std::size_t> FindListedName(std::size_t count, EntryAt entryAt, const Text& name,
                                          SameIgnoringCase sameIgnoringCase) {
  std::optional<std::size_t> found;
  for (std::size_t row = 0; row < count; ++row) {
    const Text entry = entryAt(row);
    if (entry == name) return row;
    if (!found && sameIgnoringCase(entry, name)) found = row;
  }
  return found;
}

// The telephone fields a reference can name, counted from 1 as the user types them; the
// provider reads the stored number as one of the twenty fields, 0 to 19.
inline constexpr double kFirstTelephoneField = 1;
inline constexpr double kLastTelephoneField = 20;
// True when the typed text reads as a number from 1 to 20.
bool IsTelephoneFieldNumber(const std::string& typed);
// The stored EmailField of a typed field number: one less, format "#0".
std::string StoredEmailField(const std::string& typed);
// The field number the editor shows for a stored EmailField: one more, format "#0".
std::string ShownEmailField(const std::string& stored);

// DisplayNameFormat: "L, F" shows last names first, "F L" first names first.
inline constexpr char kLastFirstCode[] = "L, F";
inline constexpr char kFirstLastCode[] = "F L";
// The code either writer stores for the chosen option.
inline const char* DisplayNameFormatCode(bool firstNameFirst) {
  return firstNameFirst ? kFirstLastCode : kLastFirstCode;
}
// How the editor reads a stored code: only its first character counts, "L" meaning last
// name first and anything else, an empty value too, first name first.
inline bool ShowsLastNameFirst(const std::string& stored) {
  return !stored.empty() && stored[0] == 'L';
}

// The common file dialog that picks a phonebook data file, for the wizard's and the editor's
// Browse and the editor's new reference. A cancel is reported as no file.
struct PhonebookFileDialog {
  std::string filter;         // "Description|pattern"
  std::string initialFolder;  // "DefaultFolder"; empty: the dialog's own default
  std::string title;
  std::string defaultExtension;
  std::string fileName;
  bool saveStyle = false;
};
// saveStyle: the editor's Browse asks in the save style, every other caller in the open
// style. Reads "DefaultFolder" from the store each time.
PhonebookFileDialog PhonebookFileDialogFor(const ReferenceStore& references, bool saveStyle);

}  // namespace corvane
