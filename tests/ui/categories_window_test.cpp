// The field choice "Category" and the Categories window it opens.

#include <QFile>
#include <QGroupBox>
#include <QScreen>
#include <QTemporaryDir>

#include "editor_fixture.h"

namespace corvane::testing {
namespace {

const std::string kNoCategory(24, '0');

class CategoriesTest : public EditorTest {
 protected:
  // A reference whose phonebook folder holds a names file: record 0 "Kunden" with zero
  // fill, record 1 "Café" (Windows-1252) with blank fill, record 2 "Presse & Medien", the
  // rest unnamed.
  void StartWithNames() {
    ASSERT_TRUE(folder.isValid());
    QByteArray records(24 * 50, '\0');
    records.replace(0, 6, "Kunden");
    records.replace(50, 50, QByteArray("  Caf\xE9").leftJustified(50, ' '));
    records.replace(100, 15, "Presse & Medien");
    QFile names(folder.filePath(QStringLiteral("~phone.ist")));
    ASSERT_TRUE(names.open(QIODevice::WriteOnly));
    names.write(records);
    names.close();
    services.AddReference("Clients", folder.filePath(QStringLiteral("~phone.isd")).toStdString());
    Start();
    main->RunCommand(3);
  }

  // Chooses "Category"; inside, look runs on the open window before answer closes it.
  void ChooseCategory(std::function<void(Categories&)> look,
                      std::function<void(Categories&)> answer) {
    bool opened = false;
    WhenModal([&](QWidget* modal) {
      auto* window = qobject_cast<Categories*>(modal);
      ASSERT_NE(window, nullptr);
      opened = true;
      look(*window);
      answer(*window);
      // Whatever answer did, the window must not stay open.
      if (window->isVisible()) window->reject();
    });
    Choose(main->SearchField, "Category");
    EXPECT_TRUE(opened);
  }
  static void Nothing(Categories&) {}

  QTemporaryDir folder;
};

struct CategoryApplyCase {
  const char* label;
  std::vector<int> ticked;
  int greyed;  // -1: none
  bool anyMatch;
  std::string flags;
  const char* logic;
};
void PrintTo(const CategoryApplyCase& c, std::ostream* os) { *os << c.label; }

const CategoryApplyCase kApplyCases[] = {
    {"NothingTickedEveryMatch", {}, -1, false, kNoCategory, "All Matches"},
    {"FirstAndLastAnyMatch", {0, 23}, -1, true, "1" + std::string(22, '0') + "1", "Any Match"},
    {"GreyedCountsAsTicked", {2}, 9, false, "001000000100000000000000", "All Matches"},
};

class CategoryApply : public CategoriesTest,
                      public ::testing::WithParamInterface<CategoryApplyCase> {};

TEST_P(CategoryApply, HandsTheFlagsAndTheMatchBack) {
  const CategoryApplyCase& c = GetParam();
  StartWithNames();
  ChooseCategory(Nothing, [&](Categories& window) {
    for (int n : c.ticked) ClickBox(window.Category[n]);
    if (c.greyed >= 0) window.Category[c.greyed]->setCheckState(Qt::PartiallyChecked);
    if (c.anyMatch) QTest::mouseClick(window.ORLogic, Qt::LeftButton);
    QTest::mouseClick(window.ApplyButton, Qt::LeftButton);
  });

  EXPECT_EQ(services.state.CategoryFlags, c.flags);
  EXPECT_EQ(main->SearchValue->text().toStdString(), c.flags);
  EXPECT_EQ(main->Logic->currentText(), c.logic);
  EXPECT_EQ(Entries(main->Logic), (std::vector<QString>{"All Matches", "Any Match"}));
  EXPECT_TRUE(main->findChildren<Categories*>().isEmpty());

  services.messages.answers.push_back(MessageAnswer::Yes);
  Apply();
  EXPECT_EQ(Stored("Clients", "SearchField"), "19");
  EXPECT_EQ(Stored("Clients", "SearchValue"), c.flags);
  EXPECT_EQ(Stored("Clients", "SearchLogic"), c.anyMatch ? "AM" : "EM");
}

INSTANTIATE_TEST_SUITE_P(Categories, CategoryApply, ::testing::ValuesIn(kApplyCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(CategoriesTest, ClosingFromTheTitleBarHandsBackNoCategory) {
  StartWithNames();
  services.state.CategoryFlags = "1" + std::string(23, '0');
  ChooseCategory(Nothing, [](Categories& window) {
    ClickBox(window.Category[4]);
    QTest::mouseClick(window.ORLogic, Qt::LeftButton);
    window.close();
  });

  EXPECT_EQ(services.state.CategoryFlags, kNoCategory);
  EXPECT_EQ(main->SearchValue->text().toStdString(), kNoCategory);
  EXPECT_EQ(main->Logic->currentText(), "");
  EXPECT_TRUE(main->findChildren<Categories*>().isEmpty());
}

TEST_F(CategoriesTest, EveryOpeningStartsAfresh) {
  StartWithNames();
  ChooseCategory(Nothing, [](Categories& window) {
    ClickBox(window.Category[3]);
    QTest::mouseClick(window.ORLogic, Qt::LeftButton);
    QTest::mouseClick(window.ApplyButton, Qt::LeftButton);
  });
  ASSERT_EQ(main->Logic->currentText(), "Any Match");

  ChooseCategory(
      [this](Categories& window) {
        EXPECT_EQ(services.state.CategoryFlags, kNoCategory);
        EXPECT_EQ(main->SearchValue->text(), "");
        EXPECT_EQ(main->Logic->currentText(), "");
        for (QCheckBox* box : window.Category) EXPECT_EQ(box->checkState(), Qt::Unchecked);
        EXPECT_TRUE(window.ANDLogic->isChecked());
        EXPECT_FALSE(window.ORLogic->isChecked());
      },
      [](Categories& window) { QTest::mouseClick(window.ApplyButton, Qt::LeftButton); });
  EXPECT_EQ(main->SearchValue->text().toStdString(), kNoCategory);
  EXPECT_EQ(main->Logic->currentText(), "All Matches");
}

TEST_F(CategoriesTest, WindowShowsTheNamesOfTheLoadedReferenceInItsPlaces) {
  StartWithNames();
  // A path typed but not applied is not the one the names come from.
  main->TBPath->setText(QStringLiteral("/elsewhere/~phone.isd"));
  ChooseCategory(
      [this](Categories& window) {
        EXPECT_EQ(window.windowTitle(), kAppTitle);
        EXPECT_EQ(window.windowIcon().cacheKey(), main->windowIcon().cacheKey());
        EXPECT_TRUE(window.isModal());
        EXPECT_EQ(window.Category[0]->text(), "Kunden");
        EXPECT_EQ(window.Category[1]->text(), QStringLiteral("Café"));
        EXPECT_EQ(window.Category[2]->text(), "Presse && Medien");  // shown with its "&"
        for (int n = 3; n < 24; ++n) EXPECT_EQ(window.Category[n]->text(), "") << n;

        EXPECT_EQ(window.width(), 551);
        EXPECT_EQ(window.height(), 264);
        const QRect screen = window.screen()->geometry();
        EXPECT_NEAR(window.x(), screen.x() + (screen.width() - window.width()) / 2, 2);
        EXPECT_NEAR(window.y(), screen.y() + (screen.height() - window.height()) / 2, 2);
        EXPECT_EQ(window.Frame1->geometry(), QRect(2, 2, 543, 255));
        EXPECT_EQ(window.Category[0]->geometry(), QRect(12, 26, 157, 17));
        EXPECT_EQ(window.Category[7]->geometry(), QRect(12, 194, 157, 17));
        EXPECT_EQ(window.Category[8]->geometry(), QRect(190, 26, 157, 17));
        EXPECT_EQ(window.Category[23]->geometry(), QRect(364, 194, 157, 17));
        EXPECT_EQ(window.ApplyButton->geometry(), QRect(466, 228, 67, 19));

        // Tab order: the boxes from 0 to 23, then Apply and the two options.
        std::vector<QWidget*> expected(window.Category.begin(), window.Category.end());
        expected.insert(expected.end(), {window.ApplyButton, window.ANDLogic, window.ORLogic});
        for (std::size_t i = 0; i + 1 < expected.size(); ++i) {
          EXPECT_EQ(expected[i]->nextInFocusChain(), expected[i + 1]) << i;
        }
      },
      [](Categories& window) { QTest::mouseClick(window.ApplyButton, Qt::LeftButton); });
}

TEST_F(CategoriesTest, MissingNamesFileOpensTheWindowWithoutCaptions) {
  services.AddReference("Clients", "/nowhere/~phone.isd");
  Start();
  main->RunCommand(3);
  ChooseCategory(
      [](Categories& window) {
        for (QCheckBox* box : window.Category) EXPECT_EQ(box->text(), "");
      },
      [](Categories& window) { QTest::mouseClick(window.ApplyButton, Qt::LeftButton); });
  EXPECT_EQ(main->SearchValue->text().toStdString(), kNoCategory);
}

}  // namespace
}  // namespace corvane::testing
