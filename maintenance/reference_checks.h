#pragma once

// The rules a reference's values obey: the checks of the editor's Apply over the texts the
// user typed, in the editor's order and with its messages, and the consistency of a
// reference's stored values, which the reference check and the import of registry files
// apply to values they did not type.

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "store/reference_store.h"

namespace corvane {

inline constexpr char kNoNameMessage[] = "Please supply a reference to the new Address Book.";
inline constexpr char kNoPathMessage[] = "Please supply a location for the new Address Book.";
inline constexpr char kNoLogicMessage[] = "Search Logic must be supplied.";
inline constexpr char kNoUpperLimitMessage[] = "Upper Limit must be supplied.";
inline constexpr char kNoTelephoneFieldMessage[] = "Please supply a telephone field number.";
inline constexpr char kAlreadyUsedQuestion[] =
    "This reference has already been used ... The information will be updated ... Continue?";

// The ten stored keys, in the order the editor writes them.
const std::vector<std::string>& ReferenceKeys();

// What the editor's fields show when Apply is pressed.
struct EditorEntries {
  std::string name;
  std::string path;
  std::string emailField;   // as typed, counted from 1
  bool firstLast = false;   // "First, Last" chosen
  std::string searchField;  // the shown entry text, empty for none
  std::string logic;        // the shown display text ("=", "Between", ...)
  std::string searchValue;
  std::string searchValueTwo;
  bool omitBlank = false;
};

// The field a failed check sends the focus to.
enum class EntryField { DisplayName, Path, SearchField, SearchValueTwo, EmailField };

struct EntryProblem {
  EntryField field;
  std::string message;
};

// The first check of Apply that the entries fail, in the editor's order: the name (empty,
// then one the store refuses), the path, a search field without logic, "Between" without an
// upper value, a telephone field number outside 1 to 20. Nothing when all pass. The question
// about a name already in the list is the caller's, who knows the list.
std::optional<EntryProblem> FirstEntryProblem(const EditorEntries& entries);

// The ten values Apply writes for entries that passed the checks: the field number less
// one, "SMTP", the format's code, the search field's number, the logic's code.
ReferenceSettings ValuesFromEntries(const EditorEntries& entries);

enum class Severity { Ok, Warning, Fault };

struct ValueFinding {
  Severity severity;
  std::string text;  // what is wrong and what to do, for the user
};

// The faults and warnings of a stored reference named name. presentKeys names the keys
// that exist in its section; a missing key is a fault except SearchValueTwo, which only a
// "Between" needs. Empty when the values are consistent.
std::vector<ValueFinding> StoredValueFindings(const std::string& name,
                                              const ReferenceSettings& values,
                                              const std::set<std::string>& presentKeys);

}  // namespace corvane

namespace corvane {

// The keys of ReferenceKeys() that exist in the reference's section. The store has no
// listing of keys, so a key counts as present when two reads with different defaults agree.
std::set<std::string> PresentReferenceKeys(const ReferenceStore& references,
                                           const std::string& name);

}  // namespace corvane
