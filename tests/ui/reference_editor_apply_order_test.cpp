// Apply's checks run in a fixed order: with two of them broken at once, only the earlier one
// speaks and takes the focus, and nothing is written. One row per pair of checks that can be
// broken together, and one per check broken alone, which shows that each way of breaking a
// check does reach it.

#include <sstream>

#include "editor_fixture.h"
#include "support/controls.h"
#include "ui/editor_combo.h"

namespace corvane::testing {
namespace {

// One of Apply's checks: how to make it fail in an editor that would otherwise save, and what
// it then says and where it puts the focus.
struct Check {
  const char* label;
  std::function<void(MainWindow&)> breakIt;
  const char* message;
  const char* focus;
};

const Check kChecks[] = {
    {"EmptyName", [](MainWindow& w) { Type(Control<QLineEdit>(w, "DisplayName"), ""); },
     "Please supply a reference to the new Address Book.", "DisplayName"},
    // A name the settings store cannot hold as a section is refused before the path.
    {"NameTheStoreRefuses",
     [](MainWindow& w) { Type(Control<QLineEdit>(w, "DisplayName"), "Office Fax\\"); },
     "The name must not end with a backslash.", "DisplayName"},
    {"EmptyPath", [](MainWindow& w) { Type(Control<QLineEdit>(w, "TBPath"), ""); },
     "Please supply a location for the new Address Book.", "TBPath"},
    // The focus goes to SearchField and the queued Tab moves it on to Logic.
    {"FieldWithoutLogic",
     [](MainWindow& w) {
       ShowComboText(Control<QComboBox>(w, "SearchField"), QStringLiteral("pCity"));
       QComboBox* logic = Control<QComboBox>(w, "Logic");
       logic->setCurrentIndex(-1);
       logic->setEditText(QString());
     },
     "Search Logic must be supplied.", "Logic"},
    {"BetweenWithoutUpperValue",
     [](MainWindow& w) {
       Choose(Control<QComboBox>(w, "Logic"), QStringLiteral("Between"));
       Type(Control<QLineEdit>(w, "SearchValueTwo"), "");
     },
     "Upper Limit must be supplied.", "SearchValueTwo"},
    {"NoFieldNumber", [](MainWindow& w) { Type(Control<QLineEdit>(w, "eMailField"), ""); },
     "Please supply a telephone field number.", "eMailField"},
    // Unanswered, the update question is answered No: Apply ends in DisplayName.
    {"NameAlreadyListed",
     [](MainWindow& w) { Type(Control<QLineEdit>(w, "DisplayName"), "Suppliers"); },
     "This reference has already been used ... The information will be updated ... Continue?",
     "DisplayName"},
};

// Pairs that one editor cannot show at once: a name is either empty, refused or listed, and
// Logic cannot be empty and "Between" together.
bool Compatible(const Check& earlier, const Check& later) {
  const auto is = [](const Check& c, const char* label) { return std::string(c.label) == label; };
  const auto isName = [&](const Check& c) {
    return is(c, "EmptyName") || is(c, "NameTheStoreRefuses") || is(c, "NameAlreadyListed");
  };
  return !(isName(earlier) && isName(later)) &&
         !(is(earlier, "FieldWithoutLogic") && is(later, "BetweenWithoutUpperValue"));
}

struct CheckPair {
  const Check* earlier;
  const Check* later;  // nullptr: the earlier check alone
};
void PrintTo(const CheckPair& p, std::ostream* os) {
  *os << p.earlier->label << (p.later ? "Before" : "Alone") << (p.later ? p.later->label : "");
}

std::vector<CheckPair> Pairs() {
  std::vector<CheckPair> pairs;
  for (const Check& check : kChecks) pairs.push_back({&check, nullptr});
  for (std::size_t i = 0; i < std::size(kChecks); ++i) {
    for (std::size_t j = i + 1; j < std::size(kChecks); ++j) {
      if (Compatible(kChecks[i], kChecks[j])) pairs.push_back({&kChecks[i], &kChecks[j]});
    }
  }
  return pairs;
}

class ApplyCheckOrder : public EditorTest {
 protected:
  // The first of two references in the opened editor with the search features, renamed to a
  // new name and given a complete filter: Apply would save it as it stands.
  void StartSavable() {
    services.AddReference("Clients", "/data/phone/~phone.isd", "4");
    services.AddReference("Suppliers", "/data/other/~phone.isd", "9", "F L");
    Start();
    Control<QAbstractButton>(*main, "toolbutton", 3)->click();
    QApplication::processEvents();
    Type(Control<QLineEdit>(*main, "DisplayName"), "Office Fax");
    Choose(Control<QComboBox>(*main, "SearchField"), QStringLiteral("pCity"));
    Choose(Control<QComboBox>(*main, "Logic"), QStringLiteral("="));
    Type(Control<QLineEdit>(*main, "SearchValue"), "Berlin");
    services.store.log.clear();
  }
};

TEST_F(ApplyCheckOrder, TheUnbrokenEditorSaves) {
  StartSavable();
  Apply();
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(Stored("Office Fax", "SearchLogic"), "EQ");
}

class ApplyCheckPairs : public ApplyCheckOrder, public ::testing::WithParamInterface<CheckPair> {};

TEST_P(ApplyCheckPairs, OnlyTheEarlierCheckSpeaksAndTakesTheFocus) {
  const CheckPair& pair = GetParam();
  StartSavable();
  if (pair.later) pair.later->breakIt(*main);
  pair.earlier->breakIt(*main);
  Apply();
  QApplication::processEvents();  // the Tab that a failed check may have queued

  EXPECT_EQ(Messages(), (std::vector<QString>{pair.earlier->message}));
  ASSERT_NE(Focus(), nullptr);
  EXPECT_EQ(Focus()->objectName(), pair.earlier->focus);
  EXPECT_TRUE(services.store.log.empty());  // nothing written
}

INSTANTIATE_TEST_SUITE_P(Editor, ApplyCheckPairs, ::testing::ValuesIn(Pairs()),
                         [](const auto& info) {
                           std::ostringstream name;
                           PrintTo(info.param, &name);
                           return name.str();
                         });

}  // namespace
}  // namespace corvane::testing
