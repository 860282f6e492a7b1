// The reference list's own model: finding a typed name as the editor and the wizard find it,
// and entries taken out and put back.

#include "ui/reference_list.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

#include "platform/qt/text_codec.h"
#include "support/list_entries.h"
#include "ui/reference_rules_qt.h"

namespace corvane::testing {
namespace {

// The model finds the row that ListedRow finds among the same texts, whether an entry is
// plain ASCII (compared without conversion) or not, and both find what the store takes for
// the same name: a name they missed would be written over a stored reference unasked, one
// the store keeps apart would be "already used" when it is not.
TEST(ReferenceNamesTest, FindsTheRowListedRowFindsAmongTheSameTexts) {
  // Unicode folds these to "key" and "shop"; the portable store keeps them apart, the
  // registry upper-cases it as the system does.
  const QString kelvin = QString(QChar(0x212A)) + QStringLiteral("ey");
  const QString longS = QString(QChar(0x017F)) + QStringLiteral("hop");
#ifdef _WIN32
  // As the system upper-cases it: Windows makes the long s an S, some Wine versions keep it.
  wchar_t upper = 0x017F;
  CharUpperBuffW(&upper, 1);
  const int longSRow = upper == L'S' ? 0 : -1;
#else
  const int longSRow = -1;
#endif
  const struct {
    const char* what;
    QStringList listed;
    QString typed;
    int row;
  } cases[] = {
      {"exact", {"Home", "Office"}, "Office", 1},
      {"letter case only", {"Home", "Office"}, "OFFICE", 1},
      {"the exact entry wins over an earlier one in another case",
       {"office", "Office"},
       "Office",
       1},
      {"the first of several in other cases", {"a", "oFFice", "OFFICE"}, "office", 1},
      {"not listed", {"Home", "Office"}, "Offices", -1},
      {"a prefix is not the name", {"Office 2"}, "Office", -1},
      {"empty list", {}, "Office", -1},
      {"the Kelvin sign is no K for the store", {"Home", kelvin}, "KEY", -1},
      {"a typed long s against an ASCII entry", {"Shop", "Home"}, longS, longSRow},
      {"non-ASCII on both sides", {QStringLiteral("Caf\u00e9")}, QStringLiteral("CAF\u00c9"), 0},
      {"a Latin-1 capital typed for a stored small letter",
       {"Beta", QStringLiteral("\u00e4lpha")},
       QStringLiteral("\u00c4LPHA"),
       1},
      {"same byte count, other characters", {QStringLiteral("\u00e9")}, "ab", -1},
  };
  for (const auto& c : cases) {
    ReferenceNames names;
    // Appended as typed: where the core encoding lacks a character, the entry keeps its text.
    for (const QString& text : c.listed) names.Append(text);
    EXPECT_EQ(names.FindListed(c.typed), c.row) << c.what;
    EXPECT_EQ(names.FindListed(c.typed), ListedRow(c.listed, c.typed)) << c.what;
  }
}

// An entry whose typed text the core encoding cannot spell keeps that text, where it is,
// through appends, a take and a put back; the others keep theirs.
TEST(ReferenceNamesTest, TypedTextsSurviveTakeAndInsertInPlace) {
  const QString unspelt = QStringLiteral("Half ") + QChar(0xD800);  // a lone surrogate
  ASSERT_NE(ToQt(FromQt(unspelt)), unspelt);

  ReferenceList list;
  ReferenceNames& names = list.Names();
  names.Assign({"Alpha", "Beta"});
  names.Append(unspelt);
  names.Append(QStringLiteral("Gamma"));
  EXPECT_EQ(Entries(&list), (std::vector<QString>{"Alpha", "Beta", unspelt, "Gamma"}));
  EXPECT_EQ(names.FindListed(unspelt), 2);

  ReferenceNames::Entry beta = names.Take(1);
  EXPECT_EQ(beta.core, "Beta");
  EXPECT_EQ(Entries(&list), (std::vector<QString>{"Alpha", unspelt, "Gamma"}));
  EXPECT_EQ(names.FindListed(unspelt), 1);

  ReferenceNames::Entry typed = names.Take(1);
  EXPECT_EQ(Entries(&list), (std::vector<QString>{"Alpha", "Gamma"}));
  names.Insert(0, std::move(typed));
  names.Insert(2, std::move(beta));
  EXPECT_EQ(Entries(&list), (std::vector<QString>{unspelt, "Alpha", "Beta", "Gamma"}));
  EXPECT_EQ(names.Texts(), (QStringList{unspelt, "Alpha", "Beta", "Gamma"}));
  EXPECT_EQ(names.FindListed(unspelt), 0);

  list.clear();
  EXPECT_EQ(list.count(), 0);
  names.Append(QStringLiteral("Delta"));
  EXPECT_EQ(Entries(&list), (std::vector<QString>{"Delta"}));
}

// The view hears of each change as of a list box's: one insertion for the whole listing,
// one per appended entry, a removal per taken one, and the selection is the list's.
TEST(ReferenceNamesTest, ViewHearsOneChangePerStepAndSelectsOneRow) {
  ReferenceList list;
  ReferenceNames& names = list.Names();
  QSignalSpy inserted(&names, &QAbstractItemModel::rowsInserted);
  QSignalSpy removed(&names, &QAbstractItemModel::rowsRemoved);
  names.Assign({"A", "B", "C"});
  names.Append(QStringLiteral("D"));
  ASSERT_EQ(inserted.size(), 2);
  EXPECT_EQ(inserted[0][1].toInt(), 0);
  EXPECT_EQ(inserted[0][2].toInt(), 2);
  EXPECT_EQ(inserted[1][1].toInt(), 3);

  QSignalSpy selection(&list, &ReferenceList::itemSelectionChanged);
  list.setCurrentRow(2);
  EXPECT_EQ(list.currentRow(), 2);
  EXPECT_EQ(list.selectedRows(), QList<int>{2});
  list.setCurrentRow(1);
  EXPECT_EQ(list.selectedRows(), QList<int>{1});
  EXPECT_EQ(selection.size(), 2);

  names.Take(1);
  EXPECT_EQ(removed.size(), 1);
  EXPECT_EQ(Entries(&list), (std::vector<QString>{"A", "C", "D"}));
  EXPECT_EQ(list.text(3), QString());
  EXPECT_FALSE(names.index(3).isValid());
}

}  // namespace
}  // namespace corvane::testing
