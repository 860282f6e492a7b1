// The rules of a reference's values: Apply's checks over typed entries in the editor's
// order, the ten values they become, and the consistency findings over stored values.

#include "maintenance/reference_checks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvane {
namespace {

// Entries that pass every check, so a case that changes one field shows the effect of that field
// alone. The field number counts from 1 here; "5" is stored as "4".
EditorEntries Complete() {
  EditorEntries e;
  e.name = "Office";
  e.path = "C:\\Nimbra\\~phone.isd";
  e.emailField = "5";
  return e;
}

// Each case changes the complete entries and names the one problem expected. Some cases leave two
// fields wrong at once, which pins down which check comes first.
TEST(ApplyChecks, TheFirstFailingCheckInTheEditorsOrder) {
  struct Case {
    const char* title;
    // A plain function pointer is enough, because none of the lambdas captures anything.
    void (*change)(EditorEntries&);
    // No value means that the entries must pass.
    std::optional<EntryField> field;
    std::string message;
  };
  // With everything empty only the name is reported, and a missing path is reported before a
  // missing field number. The field number is tested on both sides of its range: 0 and 21 are
  // refused, 20 passes. In the second case the literal stands for A, two backslashes and B.
  const std::vector<Case> cases = {
      {"every field empty names only the name", [](EditorEntries& e) { e = EditorEntries{}; },
       EntryField::DisplayName, kNoNameMessage},
      {"a name the store refuses", [](EditorEntries& e) { e.name = "A\\\\B"; },
       EntryField::DisplayName, "The name must not hold two backslashes in a row."},
      {"a name with a line break", [](EditorEntries& e) { e.name = "A\r\n[HKEY_CURRENT_USER]"; },
       EntryField::DisplayName,
       "The name must not hold a line break, a tab or another control character."},
      {"no path, and no field number either",
       [](EditorEntries& e) { e.path.clear(), e.emailField.clear(); }, EntryField::Path,
       kNoPathMessage},
      {"a search field without logic before a Between without upper value",
       [](EditorEntries& e) { e.searchField = "LastName"; }, EntryField::SearchField,
       kNoLogicMessage},
      {"Between without upper value",
       [](EditorEntries& e) { e.searchField = "LastName", e.logic = "Between"; },
       EntryField::SearchValueTwo, kNoUpperLimitMessage},
      {"field 0", [](EditorEntries& e) { e.emailField = "0"; }, EntryField::EmailField,
       kNoTelephoneFieldMessage},
      {"field 21", [](EditorEntries& e) { e.emailField = "21"; }, EntryField::EmailField,
       kNoTelephoneFieldMessage},
      {"no leading number", [](EditorEntries& e) { e.emailField = "x5"; }, EntryField::EmailField,
       kNoTelephoneFieldMessage},
      {"field 20 passes", [](EditorEntries& e) { e.emailField = "20"; }, std::nullopt, ""},
      {"Choose --> passes the logic check",
       [](EditorEntries& e) { e.searchField = "LastName", e.logic = "Choose -->"; }, std::nullopt,
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    // A fresh copy for each case keeps one change from leaking into the next.
    EditorEntries entries = Complete();
    c.change(entries);
    const std::optional<EntryProblem> problem = FirstEntryProblem(entries);
    // Presence is compared first because both optionals are dereferenced below; a mismatch ends
    // the whole test and not just this case.
    ASSERT_EQ(problem.has_value(), c.field.has_value());
    if (problem) {
      EXPECT_EQ(problem->field, *c.field);
      EXPECT_EQ(problem->message, c.message);
    }
  }
}

TEST(ApplyChecks, EntriesBecomeTheTenStoredValues) {
  EditorEntries e = Complete();
  e.firstLast = true;
  e.searchField = "Phone Number 20";
  e.logic = "Between";
  e.searchValue = "A";
  e.searchValueTwo = "M";
  e.omitBlank = true;
  const ReferenceSettings v = ValuesFromEntries(e);
  EXPECT_EQ(v.DisplayName, "Office");
  // The editor's "5" counts from 1 and the stored number from 0.
  EXPECT_EQ(v.EmailField, "4");
  EXPECT_EQ(v.EmailType, "SMTP");
  EXPECT_EQ(v.DisplayNameFormat, "F L");
  EXPECT_EQ(v.SearchField, "82");
  EXPECT_EQ(v.SearchLogic, "BT");
  EXPECT_EQ(v.SearchValueTwo, "M");
  EXPECT_EQ(v.OmitBlankAddresses, "Y");
  // A field name that is not in the list and the "Choose -->" placeholder both become empty
  // values. The placeholder also passes the entry check above, so this conversion is what keeps
  // its text out of the store.
  e.searchField = "Nonsense";
  e.logic = "Choose -->";
  EXPECT_EQ(ValuesFromEntries(e).SearchField, "");
  EXPECT_EQ(ValuesFromEntries(e).SearchLogic, "");
}

// Stored values that bring no finding, the starting point for the cases below. The search values
// stay empty, which means no search at all.
ReferenceSettings Consistent() {
  ReferenceSettings v;
  v.DisplayName = "Office";
  v.Path = "C:\\Nimbra\\~phone.isd";
  v.EmailField = "4";
  v.EmailType = "SMTP";
  v.DisplayNameFormat = "L, F";
  v.OmitBlankAddresses = "N";
  return v;
}

TEST(StoredValues, FindingsForInconsistentValues) {
  struct Case {
    const char* title;
    void (*change)(ReferenceSettings&);
    // The findings' severities in the order they are reported; an empty list means that the values
    // are accepted.
    std::vector<Severity> severities;
  };
  // The cases mark the line between the two severities: values that contradict each other or lie
  // outside their range are faults, while an unusual path, a lower-case y and an unused upper
  // value are only warnings. EmailField "20" is a fault because the stored number counts from 0,
  // so the editor's highest field, 20, is stored as "19".
  const std::vector<Case> cases = {
      {"consistent", [](ReferenceSettings&) {}, {}},
      {"Between with both values",
       [](ReferenceSettings& v) {
         v.SearchField = "00", v.SearchLogic = "BT", v.SearchValue = "A", v.SearchValueTwo = "M";
       },
       {}},
      {"Between without a lower value",
       [](ReferenceSettings& v) {
         v.SearchField = "00", v.SearchLogic = "BT", v.SearchValueTwo = "M";
       },
       {Severity::Fault}},
      {"categories with 24 flags and Any Match",
       [](ReferenceSettings& v) {
         v.SearchField = "19", v.SearchLogic = "AM", v.SearchValue = std::string(24, '0');
       },
       {}},
      {"categories compared with =",
       [](ReferenceSettings& v) {
         v.SearchField = "19", v.SearchLogic = "EQ", v.SearchValue = std::string(24, '1');
       },
       {Severity::Fault}},
      {"a field with no logic",
       [](ReferenceSettings& v) { v.SearchField = "05"; },
       {Severity::Fault}},
      {"a field number in no entry",
       [](ReferenceSettings& v) { v.SearchField = "22", v.SearchLogic = "EQ"; },
       {Severity::Fault}},
      {"field 20 stored as 20",
       [](ReferenceSettings& v) { v.EmailField = "20"; },
       {Severity::Fault}},
      {"a path without ~phone and a lower-case y",
       [](ReferenceSettings& v) { v.Path = "C:\\data.isd", v.OmitBlankAddresses = "y"; },
       {Severity::Warning, Severity::Warning}},
      {"an upper value left over",
       [](ReferenceSettings& v) { v.SearchValueTwo = "M"; },
       {Severity::Warning}},
  };
  // Every key counts as present, so no finding about a missing key can mix with those about the
  // values.
  std::set<std::string> all(ReferenceKeys().begin(), ReferenceKeys().end());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    ReferenceSettings v = Consistent();
    c.change(v);
    std::vector<Severity> severities;
    for (const ValueFinding& f : StoredValueFindings("Office", v, all)) {
      severities.push_back(f.severity);
    }
    // Comparing the whole vector checks number and order as well, so an extra finding fails the
    // case.
    EXPECT_EQ(severities, c.severities);
  }
}

TEST(StoredValues, AMissingKeyIsAFaultButSearchValueTwoOnlyForBetween) {
  std::set<std::string> present(ReferenceKeys().begin(), ReferenceKeys().end());
  // Consistent() has no Between logic, so the missing upper value goes unreported. It stays
  // missing for the second half, where exactly one finding shows that it is still tolerated beside
  // a real fault.
  present.erase("SearchValueTwo");
  EXPECT_TRUE(StoredValueFindings("Office", Consistent(), present).empty());
  present.erase("OmitBlankAddresses");
  const auto findings = StoredValueFindings("Office", Consistent(), present);
  // Must hold before findings[0] is read.
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(findings[0].text,
            "The stored value OmitBlankAddresses is missing. Open the reference in Corvane, "
            "correct it and press Apply.");
}

}  // namespace
}  // namespace corvane
