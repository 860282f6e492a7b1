/*
 * Decides what may be stored as a reference and judges what is stored already. For the editor,
 * FirstEntryProblem comes first, and ValuesFromEntries then turns the entries it let through into
 * stored texts, with shifted field numbers and codes in place of shown words. StoredValueFindings
 * works on such stored texts directly and collects findings instead of stopping at the first. It
 * also needs the set of existing keys, which PresentReferenceKeys supplies for a reference in the
 * store, because ReferenceSettings alone cannot tell a missing value from an empty one.
 */
#include "maintenance/reference_checks.h"

#include "criteria/search_criteria.h"
#include "store/reference_rules.h"

namespace corvane {

namespace {

const SearchFieldEntry* EntryNamed(const std::string& text) {
  for (const SearchFieldEntry& entry : SearchFieldTable()) {
    if (entry.text == text) return &entry;
  }
  return nullptr;
}

// The length is tested first, so a short text such as "0101" is refused although its characters
// are all flags.
bool IsFlagsText(const std::string& text) {
  if (text.size() != kCategoryCount) return false;
  for (char c : text) {
    if (c != '0' && c != '1') return false;
  }
  return true;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

const std::vector<std::string>& ReferenceKeys() {
  using namespace reference_keys;
  // Built once, on the first call, so callers may keep the reference. The import's undo records
  // hold values by position in this list, without key names.
  static const std::vector<std::string> keys = {
      kDisplayName, kPath,        kEmailField,  kEmailType,      kDisplayNameFormat,
      kSearchField, kSearchValue, kSearchLogic, kSearchValueTwo, kOmitBlankAddresses};
  return keys;
}

// The order decides which message the user sees, as only the first failure is returned. An empty
// name gets its own message before NameProblem is asked, whose empty result means that the name is
// accepted.
std::optional<EntryProblem> FirstEntryProblem(const EditorEntries& entries) {
  if (entries.name.empty()) return EntryProblem{EntryField::DisplayName, kNoNameMessage};
  if (std::string problem = ReferenceStore::NameProblem(entries.name); !problem.empty()) {
    return EntryProblem{EntryField::DisplayName, problem};
  }
  if (entries.path.empty()) return EntryProblem{EntryField::Path, kNoPathMessage};
  if (!entries.searchField.empty() && entries.logic.empty()) {
    return EntryProblem{EntryField::SearchField, kNoLogicMessage};
  }
  if (entries.logic == "Between" && entries.searchValueTwo.empty()) {
    return EntryProblem{EntryField::SearchValueTwo, kNoUpperLimitMessage};
  }
  if (!IsTelephoneFieldNumber(entries.emailField)) {
    return EntryProblem{EntryField::EmailField, kNoTelephoneFieldMessage};
  }
  return std::nullopt;
}

ReferenceSettings ValuesFromEntries(const EditorEntries& entries) {
  ReferenceSettings values;
  values.DisplayName = entries.name;
  values.Path = entries.path;
  // Stored counted from 0: a typed "1" becomes "0" and "20" becomes "19", the range that
  // StoredValueFindings accepts.
  values.EmailField = StoredEmailField(entries.emailField);
  values.EmailType = kEmailTypeSmtp;
  values.DisplayNameFormat = DisplayNameFormatCode(entries.firstLast);
  // A text that names no entry stores no filter field, as the editor does for a typed one.
  if (const SearchFieldEntry* entry = EntryNamed(entries.searchField)) {
    values.SearchField = StoredSearchField(entry->fieldNumber);
  }
  values.SearchValue = entries.searchValue;
  values.SearchLogic = LogicCodeFor(entries.logic);
  values.SearchValueTwo = entries.searchValueTwo;
  values.OmitBlankAddresses = entries.omitBlank ? "Y" : "N";
  return values;
}

// Runs through its checks without an early return, so one bad value can give several findings: a
// missing Path is reported as a missing key and again as an empty path.
std::vector<ValueFinding> StoredValueFindings(const std::string& name,
                                              const ReferenceSettings& values,
                                              const std::set<std::string>& presentKeys) {
  std::vector<ValueFinding> findings;
  auto fault = [&](std::string text) { findings.push_back({Severity::Fault, std::move(text)}); };
  auto warning = [&](std::string text) {
    findings.push_back({Severity::Warning, std::move(text)});
  };
  constexpr char kReapply[] = " Open the reference in Corvane, correct it and press Apply.";

  for (const std::string& key : ReferenceKeys()) {
    if (key == reference_keys::kSearchValueTwo && values.SearchLogic != "BT") continue;
    // An import passes the full key set, having filled in what the file lacks, so there this fault
    // does not arise.
    if (!presentKeys.count(key)) {
      fault("The stored value " + key + " is missing." + kReapply);
    }
  }

  if (values.DisplayName != name) {
    warning("The stored DisplayName " + Quoted(values.DisplayName) +
            " differs from the reference's name " + Quoted(name) + "." + kReapply);
  }
  if (values.Path.empty()) {
    fault(std::string("No phonebook file is stored.") + kReapply);
  } else if (!PathNamesPhonebook(values.Path)) {
    warning(
        "The phonebook path does not contain \"~phone\", so Corvane does not list this "
        "reference. Choose the phonebook's ~phone.isd file.");
  }

  // The number is written out again and compared with the stored text, so "05" fails although it
  // reads as 5. The range is shifted by one like the stored value: "19" stands for field 20, and
  // "20" fails.
  const double field = ReadAsNumber(values.EmailField);
  if (values.EmailField.empty() || FormatWholeNumber(field) != values.EmailField ||
      field < kFirstTelephoneField - 1 || field > kLastTelephoneField - 1) {
    fault("The telephone field " + Quoted(values.EmailField) +
          " is not one of the fields 1 to 20." + kReapply);
  }
  if (values.EmailType != kEmailTypeSmtp) {
    warning("The address type is " + Quoted(values.EmailType) + " instead of \"SMTP\"." + kReapply);
  }
  if (values.DisplayNameFormat != kLastFirstCode && values.DisplayNameFormat != kFirstLastCode) {
    warning("The name format " + Quoted(values.DisplayNameFormat) +
            " is neither \"L, F\" nor \"F L\"; names are shown first name first." + kReapply);
  }

  const std::string& code = values.SearchLogic;
  // An empty code counts as known, since a reference may have no filter; a chosen field without
  // logic gets its own fault below.
  const bool knownCode = code.empty() || LogicDisplayFor(code).has_value();
  if (!knownCode)
    fault("The search logic " + Quoted(code) + " is not a known comparison." + kReapply);
  const SearchFieldEntry* entry = nullptr;
  if (!values.SearchField.empty()) {
    const std::optional<std::size_t> index = FindSearchField(values.SearchField);
    if (!index) {
      fault("The search field " + Quoted(values.SearchField) + " names no phonebook field." +
            kReapply);
    } else {
      entry = &SearchFieldTable()[*index];
    }
    if (code.empty()) fault(std::string("The search field has no search logic.") + kReapply);
  } else if (!code.empty()) {
    warning("A search logic is stored without a search field; the filter has no field." +
            std::string(kReapply));
  }
  // Field and logic are compared only when both are known, so one bad value does not draw a
  // second, misleading fault.
  if (entry && knownCode && !code.empty()) {
    const bool match = code == "EM" || code == "AM";
    if (entry->text == kCategoryFieldText) {
      if (!match)
        fault("A Category filter needs \"All Matches\" or \"Any Match\"." + std::string(kReapply));
      // Tested whatever the logic, so a Category filter stored with "EQ" and the value "5" gives
      // two faults.
      if (!IsFlagsText(values.SearchValue)) {
        fault("The categories are not stored as 24 flags of 0 and 1." + std::string(kReapply));
      }
    } else if (match) {
      fault("\"All Matches\" and \"Any Match\" apply to the Category field only." +
            std::string(kReapply));
    } else if (entry->text == kOverlayFieldText && code != "EQ") {
      warning("An Overlay filter is normally \"=\"." + std::string(kReapply));
    }
  }
  if (code == "BT") {
    if (values.SearchValue.empty() || values.SearchValueTwo.empty()) {
      fault("A \"Between\" filter needs both a lower and an upper value." + std::string(kReapply));
    }
  } else if (!values.SearchValueTwo.empty()) {
    // Not reached for an import, which drops such a value beforehand and writes a note instead.
    warning("An upper value is stored although the filter is not \"Between\"." +
            std::string(kReapply));
  }

  if (values.OmitBlankAddresses != "Y" && values.OmitBlankAddresses != "N") {
    warning("OmitBlankAddresses is " + Quoted(values.OmitBlankAddresses) +
            " instead of \"Y\" or \"N\"; entries without an address are offered." + kReapply);
  }
  return findings;
}

}  // namespace corvane

namespace corvane {

std::set<std::string> PresentReferenceKeys(const ReferenceStore& references,
                                           const std::string& name) {
  std::set<std::string> present;
  const std::string section = ReferenceStore::SectionFor(name);
  for (const std::string& key : ReferenceKeys()) {
    const std::string first = references.Store().ReadValue(kApplication, section, key, "\x01");
    // A missing key gives back \x01 and then \x02. A stored \x01 looks like the default at first,
    // but the second read returns it unchanged, so it counts as present. An empty stored value
    // counts as present too.
    if (first != "\x01" ||
        references.Store().ReadValue(kApplication, section, key, "\x02") != "\x02") {
      present.insert(key);
    }
  }
  return present;
}

}  // namespace corvane
