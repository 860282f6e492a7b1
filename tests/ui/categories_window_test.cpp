// The field choice "Category" and the Categories window it opens.

#include <QFile>
#include <QGroupBox>
#include <QScreen>
#include <QTemporaryDir>

#include "editor_fixture.h"
#include "support/controls.h"

namespace corvane::testing {
namespace {

// One character per box, '0' for unticked: character n belongs to box n, so the length has to stay
// equal to the number of boxes.
const std::string kNoCategory(24, '0');

// The 24 category boxes in index order.
std::vector<QCheckBox*> Boxes(const Categories& window) {
  // The pointers still belong to the window, so the result is of use only inside a look or answer
  // callback, while the window is open.
  std::vector<QCheckBox*> boxes;
  for (std::size_t n = 0; n < kCategoryCount; ++n) {
    boxes.push_back(Control<QCheckBox>(window, "Category", static_cast<int>(n)));
  }
  return boxes;
}

// A test first fills the store and starts the main window, usually with StartWithNames, and then
// calls ChooseCategory, which needs main. The window's results are read after ChooseCategory
// returns.
class CategoriesTest : public EditorTest {
 protected:
  // A reference whose phonebook folder holds a names file: record 0 "Kunden" with zero
  // fill, record 1 "Café" (Windows-1252) with blank fill, record 2 "Presse & Medien", the
  // rest unnamed.
  void StartWithNames() {
    ASSERT_TRUE(folder.isValid());
    // Record n starts at byte n * 50. The zero bytes left after the replacements below are what
    // makes records 3 to 23 unnamed.
    QByteArray records(24 * 50, '\0');
    records.replace(0, 6, "Kunden");
    // The replacement is exactly 50 bytes long (2 blanks, 4 characters, 44 blanks), so record 2
    // still starts at byte 100. The blanks on both sides must be gone from the caption.
    records.replace(50, 50, QByteArray("  Caf\xE9").leftJustified(50, ' '));
    records.replace(100, 15, "Presse & Medien");
    QFile names(folder.filePath(QStringLiteral("~phone.ist")));
    ASSERT_TRUE(names.open(QIODevice::WriteOnly));
    names.write(records);
    // Closing flushes the buffered bytes to disk before a window can read the file.
    names.close();
    // The reference names only the .isd file; the names come from the .ist file beside it.
    services.AddReference("Clients", folder.filePath(QStringLiteral("~phone.isd")).toStdString());
    Start();
    main->RunCommand(kAdvancedCommand);
  }

  // Chooses "Category"; inside, look runs on the open window before answer closes it.
  void ChooseCategory(std::function<void(Categories&)> look,
                      std::function<void(Categories&)> answer) {
    // An ASSERT inside the callback leaves only the callback, not the test. With a window of
    // another type opened stays false, and the check at the end fails as well.
    bool opened = false;
    // The callback has to be registered before Choose, because picking the entry is what opens the
    // modal window.
    WhenModal([&](QWidget* modal) {
      auto* window = qobject_cast<Categories*>(modal);
      ASSERT_NE(window, nullptr);
      opened = true;
      look(*window);
      answer(*window);
      // Whatever answer did, the window must not stay open.
      if (window->isVisible()) window->reject();
    });
    Choose(Control<QComboBox>(*main, "SearchField"), "Category");
    EXPECT_TRUE(opened);
  }
  static void Nothing(Categories&) {}

  // Removed with the fixture, after TearDown has already destroyed the main window.
  QTemporaryDir folder;
};

// ticked and greyed say what is done in the window; flags and logic are what must come back, with
// logic being the text shown in the "Logic" box.
struct CategoryApplyCase {
  const char* label;
  std::vector<int> ticked;
  int greyed;  // -1: none
  bool anyMatch;
  std::string flags;
  const char* logic;
};
// Lets GoogleTest print a failing case by its label instead of as raw bytes.
void PrintTo(const CategoryApplyCase& c, std::ostream* os) { *os << c.label; }

// In the last case box 2 is clicked and box 9 greyed, so characters 2 and 9 of the flags are both
// '1'.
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
    for (int n : c.ticked) ClickBox(Control<QCheckBox>(window, "Category", n));
    // The greyed state is set directly, since clicking a box that is not tristate only switches
    // between ticked and unticked.
    if (c.greyed >= 0)
      Control<QCheckBox>(window, "Category", c.greyed)->setCheckState(Qt::PartiallyChecked);
    if (c.anyMatch) QTest::mouseClick(Control<QRadioButton>(window, "ORLogic"), Qt::LeftButton);
    QTest::mouseClick(Control<QPushButton>(window, "ApplyButton"), Qt::LeftButton);
  });

  EXPECT_EQ(services.state.CategoryFlags, c.flags);
  EXPECT_EQ(Control<QLineEdit>(*main, "SearchValue")->text().toStdString(), c.flags);
  EXPECT_EQ(Control<QComboBox>(*main, "Logic")->currentText(), c.logic);
  EXPECT_EQ(Entries(Control<QComboBox>(*main, "Logic")),
            (std::vector<QString>{"All Matches", "Any Match"}));
  // A window that was merely hidden would still be found as a child of main; it has to be
  // destroyed.
  EXPECT_TRUE(main->findChildren<Categories*>().isEmpty());

  // The answer is queued before the click on Apply so that it is ready when a message asks for it.
  services.messages.answers.push_back(MessageAnswer::Yes);
  Apply();
  EXPECT_EQ(Stored("Clients", "SearchField"), "19");
  EXPECT_EQ(Stored("Clients", "SearchValue"), c.flags);
  // The store keeps a short code instead of the caption: "AM" for "Any Match", "EM" for "All
  // Matches".
  EXPECT_EQ(Stored("Clients", "SearchLogic"), c.anyMatch ? "AM" : "EM");
}

// The labels become part of the test names, so they must be unique and free of blanks and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Categories, CategoryApply, ::testing::ValuesIn(kApplyCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(CategoriesTest, ClosingFromTheTitleBarHandsBackNoCategory) {
  StartWithNames();
  // Starting with box 0 set shows that closing resets the flags, rather than leaving the earlier
  // value in place.
  services.state.CategoryFlags = "1" + std::string(23, '0');
  ChooseCategory(Nothing, [](Categories& window) {
    ClickBox(Control<QCheckBox>(window, "Category", 4));
    QTest::mouseClick(Control<QRadioButton>(window, "ORLogic"), Qt::LeftButton);
    window.close();
  });

  EXPECT_EQ(services.state.CategoryFlags, kNoCategory);
  EXPECT_EQ(Control<QLineEdit>(*main, "SearchValue")->text().toStdString(), kNoCategory);
  // Neither match is chosen after closing, unlike Apply with nothing ticked, which gives "All
  // Matches".
  EXPECT_EQ(Control<QComboBox>(*main, "Logic")->currentText(), "");
  EXPECT_TRUE(main->findChildren<Categories*>().isEmpty());
}

TEST_F(CategoriesTest, EscapeNeitherClosesTheWindowNorDropsTheTicks) {
  StartWithNames();
  ChooseCategory(Nothing, [](Categories& window) {
    ClickBox(Control<QCheckBox>(window, "Category", 5));
    // QDialog by default rejects on Escape. The key is sent to the window and also to a box, from
    // which an unhandled key travels up to the window.
    QTest::keyClick(&window, Qt::Key_Escape);
    QTest::keyClick(Control<QCheckBox>(window, "Category", 5), Qt::Key_Escape);
    EXPECT_TRUE(window.isVisible());
    QTest::mouseClick(Control<QPushButton>(window, "ApplyButton"), Qt::LeftButton);
  });
  EXPECT_EQ(Control<QLineEdit>(*main, "SearchValue")->text().toStdString(),
            "000001" + std::string(18, '0'));
  EXPECT_EQ(Control<QComboBox>(*main, "Logic")->currentText(), "All Matches");
}

TEST_F(CategoriesTest, EveryOpeningStartsAfresh) {
  StartWithNames();
  ChooseCategory(Nothing, [](Categories& window) {
    ClickBox(Control<QCheckBox>(window, "Category", 3));
    QTest::mouseClick(Control<QRadioButton>(window, "ORLogic"), Qt::LeftButton);
    QTest::mouseClick(Control<QPushButton>(window, "ApplyButton"), Qt::LeftButton);
  });
  // Without a first choice that differs from the defaults, the checks on the second opening would
  // prove nothing.
  ASSERT_EQ(Control<QComboBox>(*main, "Logic")->currentText(), "Any Match");

  ChooseCategory(
      [this](Categories& window) {
        // These run while the second window is still open, so the earlier result must be cleared
        // on opening, not on Apply. The value is empty at this point and becomes 24 zeros only
        // after Apply.
        EXPECT_EQ(services.state.CategoryFlags, kNoCategory);
        EXPECT_EQ(Control<QLineEdit>(*main, "SearchValue")->text(), "");
        EXPECT_EQ(Control<QComboBox>(*main, "Logic")->currentText(), "");
        for (QCheckBox* box : Boxes(window)) EXPECT_EQ(box->checkState(), Qt::Unchecked);
        EXPECT_TRUE(Control<QRadioButton>(window, "ANDLogic")->isChecked());
        EXPECT_FALSE(Control<QRadioButton>(window, "ORLogic")->isChecked());
      },
      [](Categories& window) {
        QTest::mouseClick(Control<QPushButton>(window, "ApplyButton"), Qt::LeftButton);
      });
  EXPECT_EQ(Control<QLineEdit>(*main, "SearchValue")->text().toStdString(), kNoCategory);
  EXPECT_EQ(Control<QComboBox>(*main, "Logic")->currentText(), "All Matches");
}

TEST_F(CategoriesTest, WindowShowsTheNamesOfTheLoadedReferenceInItsPlaces) {
  StartWithNames();
  // A path typed but not applied is not the one the names come from.
  Control<QLineEdit>(*main, "TBPath")->setText(QStringLiteral("/elsewhere/~phone.isd"));
  ChooseCategory(
      [this](Categories& window) {
        EXPECT_EQ(window.windowTitle(), kAppTitle);
        // Equal cache keys mean that both icons share the same data, not just a similar picture.
        EXPECT_EQ(window.windowIcon().cacheKey(), main->windowIcon().cacheKey());
        EXPECT_TRUE(window.isModal());
        EXPECT_EQ(Control<QCheckBox>(window, "Category", 0)->text(), "Kunden");
        // The byte E9 has to be decoded as Windows-1252 to give the "é".
        EXPECT_EQ(Control<QCheckBox>(window, "Category", 1)->text(), QStringLiteral("Café"));
        EXPECT_EQ(Control<QCheckBox>(window, "Category", 2)->text(),
                  "Presse && Medien");  // shown with its "&"
        for (int n = 3; n < 24; ++n)
          EXPECT_EQ(Control<QCheckBox>(window, "Category", n)->text(), "") << n;

        EXPECT_EQ(window.width(), 551);
        EXPECT_EQ(window.height(), 264);
        const QRect screen = window.screen()->geometry();
        // Centred on the whole screen, not on the area a taskbar leaves free. On a screen 1920
        // wide the offset is (1920 - 551) / 2 = 684, and two pixels either way are accepted.
        EXPECT_NEAR(window.x(), screen.x() + (screen.width() - window.width()) / 2, 2);
        EXPECT_NEAR(window.y(), screen.y() + (screen.height() - window.height()) / 2, 2);
        EXPECT_EQ(Control<QGroupBox>(window, "Frame1")->geometry(), QRect(2, 2, 543, 255));
        // The boxes run down three columns of eight, 24 pixels apart: box 7 is at 26 + 7 * 24 =
        // 194 and box 8 starts the second column. The columns start at 12, 190 and 364, so their
        // distance is not constant.
        EXPECT_EQ(Control<QCheckBox>(window, "Category", 0)->geometry(), QRect(12, 26, 157, 17));
        EXPECT_EQ(Control<QCheckBox>(window, "Category", 7)->geometry(), QRect(12, 194, 157, 17));
        EXPECT_EQ(Control<QCheckBox>(window, "Category", 8)->geometry(), QRect(190, 26, 157, 17));
        EXPECT_EQ(Control<QCheckBox>(window, "Category", 23)->geometry(), QRect(364, 194, 157, 17));
        EXPECT_EQ(Control<QPushButton>(window, "ApplyButton")->geometry(), QRect(466, 228, 67, 19));

        // Tab order: the boxes from 0 to 23, then Apply and the two options.
        const std::vector<QCheckBox*> boxes = Boxes(window);
        std::vector<QWidget*> expected(boxes.begin(), boxes.end());
        expected.insert(expected.end(), {Control<QPushButton>(window, "ApplyButton"),
                                         Control<QRadioButton>(window, "ANDLogic"),
                                         Control<QRadioButton>(window, "ORLogic")});
        // Compares 26 neighbouring pairs among 27 controls. The focus chain also holds widgets
        // that take no focus, so not even the frame may sit between two of these.
        for (std::size_t i = 0; i + 1 < expected.size(); ++i) {
          EXPECT_EQ(expected[i]->nextInFocusChain(), expected[i + 1]) << i;
        }
      },
      [](Categories& window) {
        QTest::mouseClick(Control<QPushButton>(window, "ApplyButton"), Qt::LeftButton);
      });
}

// StartWithNames is left out on purpose, since it would write the names file. A path without one
// must give empty captions and a window that still applies normally.
TEST_F(CategoriesTest, MissingNamesFileOpensTheWindowWithoutCaptions) {
  services.AddReference("Clients", "/nowhere/~phone.isd");
  Start();
  main->RunCommand(kAdvancedCommand);
  ChooseCategory(
      [](Categories& window) {
        for (QCheckBox* box : Boxes(window)) EXPECT_EQ(box->text(), "");
      },
      [](Categories& window) {
        QTest::mouseClick(Control<QPushButton>(window, "ApplyButton"), Qt::LeftButton);
      });
  EXPECT_EQ(Control<QLineEdit>(*main, "SearchValue")->text().toStdString(), kNoCategory);
}

}  // namespace
}  // namespace corvane::testing
