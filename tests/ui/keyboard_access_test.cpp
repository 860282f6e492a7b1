// Keyboard use and assistive technology: Tab moves only among the controls the layout shows,
// the focus comes back after a modal window, every command has its key, and every control a
// user can reach has a name.

#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QMessageBox>
#include <QRadioButton>
#include <functional>
#include <set>

#include "editor_fixture.h"
#include "support/controls.h"
#include "ui/add_wizard.h"
#include "ui/categories_window.h"
#include "ui/editor_combo.h"
#include "ui/focus_chain.h"

namespace corvane::testing {
namespace {

// The names InChain looks up. Results are kept as sets, so the sequence written here is not itself
// checked. EmailType and OverlayList stand in the list although no layout case expects them, so a
// layout that let Tab reach either one would fail. A new control that Tab can reach belongs here
// and in the expected sets below; otherwise only TabWalk would notice it.
const char* const kTabOrder[] = {"ExistingABList",
                                 "EmailType",
                                 "BrosweTB",
                                 "TBPath",
                                 "CancelNew",
                                 "eMailField",
                                 "ABDisplayNameFormat(0)",
                                 "ABDisplayNameFormat(1)",
                                 "DisplayName",
                                 "ApplyNewData",
                                 "SearchValue",
                                 "SearchField",
                                 "Logic",
                                 "OmitChecked",
                                 "SearchValueTwo",
                                 "OverlayList"};

using Names = std::set<std::string>;

// The two base sets the layout cases compare against: one name for the list alone, nine for the
// Editing layout. The Advanced cases are built from the second with Plus.
const Names kListOnly = {"ExistingABList"};
const Names kEditor = {"ExistingABList",
                       "BrosweTB",
                       "TBPath",
                       "CancelNew",
                       "eMailField",
                       "ABDisplayNameFormat(0)",
                       "ABDisplayNameFormat(1)",
                       "DisplayName",
                       "ApplyNewData"};
// Works on its own copy of the set, so kEditor stays as it is for the other cases. A name already
// present is simply kept once.
Names Plus(Names names, std::initializer_list<const char*> more) {
  for (const char* name : more) names.insert(name);
  return names;
}

// What a screen reader hears as the control's name.
QString AccessibleName(QWidget* widget) {
  // A widget without an accessible interface gives an empty string, so the checks for a non-empty
  // name fail for it just as they do for a control whose name was never set.
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
  return face ? face->text(QAccessible::Name) : QString();
}

// The using lines make these inherited members public, because the lambdas in the case tables are
// not members of the fixture and work on it through a KeyboardTest reference. The helpers below
// are public for the same reason.
class KeyboardTest : public EditorTest {
 public:
  using EditorTest::Focus;
  using EditorTest::ListEntries;
  using EditorTest::main;
  using EditorTest::services;

  QWidget* Named(const char* name) { return Control<QWidget>(*main, QString::fromLatin1(name)); }
  ReferenceList* List() { return Control<ReferenceList>(*main, QStringLiteral("ExistingABList")); }

  // The controls of the tab order that Tab can reach now.
  Names InChain() {
    // Reads focus policy and visibility without pressing a key, so it leaves the focus alone.
    // TabWalk finds the same set by really pressing Tab.
    Names names;
    for (const char* name : kTabOrder) {
      QWidget* control = Named(name);
      // The policy is a set of bits: Qt::StrongFocus (11) contains Qt::TabFocus (1) and passes,
      // while Qt::ClickFocus (2) does not. isVisibleTo asks whether the control would show
      // whenever the main window does, so the result does not depend on the window itself being on
      // screen.
      if (control && (control->focusPolicy() & Qt::TabFocus) && control->isVisibleTo(main.get()))
        names.insert(name);
    }
    return names;
  }

  // Every control Tab visits from the list until it comes back round to it. A group of option
  // buttons counts as visited as a whole: once one of them has had the focus in an active
  // window, Tab enters the group at that one only, and the arrows move within it.
  Names TabWalk() {
    Names visited;
    List()->setFocus();
    // The limit ends the walk if Tab gets caught in a loop that never returns to the list. Forty
    // steps are well above the sixteen names in kTabOrder.
    for (int step = 0; step < 40; ++step) {
      QWidget* focus = Focus();
      QTest::keyClick(focus, Qt::Key_Tab);
      focus = Focus();
      // The walk ends when the focus is lost or is back on the list. The list is therefore never
      // recorded inside the loop and is added after it.
      if (!focus || focus == List()) break;
      visited.insert(focus->objectName().toStdString());
      auto* option = qobject_cast<QRadioButton*>(focus);
      // Auto-exclusive buttons form a group by sharing a parent, so only direct children of that
      // parent are looked at. With two visible buttons in a group, Tab lands on one and both names
      // are recorded, which lets the result match InChain, where each button is judged by itself.
      if (option && option->autoExclusive() && option->parentWidget()) {
        for (auto* other : option->parentWidget()->findChildren<QRadioButton*>(
                 QString(), Qt::FindDirectChildrenOnly)) {
          if (other->autoExclusive() && other->isVisibleTo(main.get()))
            visited.insert(other->objectName().toStdString());
        }
      }
    }
    visited.insert("ExistingABList");
    return visited;
  }

  // With no focused widget the keys go to the main window. Pending events are processed before
  // returning, so callers can check layout and focus straight away.
  void Key(QKeySequence keys) {
    QWidget* focus = Focus() ? Focus() : main.get();
    QTest::keySequence(focus, keys);
    QApplication::processEvents();
  }

  // The wizard that the next action opens, as opened, and closed by its Cancel.
  void WhenWizard(std::function<void(AddWizard&)> look) {
    // Call this before the key that opens the wizard, since that key press does not return until
    // the modal window is closed. The callback is captured by value because it runs after this
    // function has returned.
    WhenModal([look](QWidget* modal) {
      auto* wizard = qobject_cast<AddWizard*>(modal);
      ASSERT_NE(wizard, nullptr);
      look(*wizard);
      // Cancel is clicked only if the callback left the wizard open, so a callback may also close
      // it.
      if (wizard->isVisible()) Control<QPushButton>(*wizard, QStringLiteral("Command3"))->click();
    });
  }
};

// One layout and how to get there. The label becomes part of the test's name, so it may hold only
// letters, digits and underscores. The reach function starts with the window open and the focus on
// the list; seen is the result expected from both InChain and TabWalk.
struct LayoutCase {
  const char* label;
  std::function<void(KeyboardTest&)> reach;
  Names seen;
};

class FocusChainTest : public KeyboardTest, public ::testing::WithParamInterface<LayoutCase> {};

// Each layout is measured twice against the same set. InChain catches a listed control with the
// wrong policy or visibility, and TabWalk catches a control that Tab reaches in practice although
// the list does not name it.
TEST_P(FocusChainTest, TabMovesOnlyAmongTheControlsTheLayoutShows) {
  services.AddReference("Clients");
  services.AddReference("Suppliers");
  // A "Between" reference shows its upper value box, in every layout.
  Store("Suppliers", "SearchLogic", std::string("BT"));
  // Only the second reference has an upper value, so a case must press Down to select it. The
  // cases that do not press Down stay on "Clients".
  Store("Suppliers", "SearchValueTwo", std::string("Mz"));
  Start();
  List()->setFocus();
  GetParam().reach(*this);
  EXPECT_EQ(InChain(), GetParam().seen);
  EXPECT_EQ(TabWalk(), GetParam().seen);
  // EmailType lies beyond the right edge in every layout.
  EXPECT_EQ(Named("EmailType")->focusPolicy(), Qt::NoFocus);
}

// The expected sets grow with the layout: one name when collapsed, nine when editing, thirteen
// with the search controls and fourteen once SearchValueTwo is shown as well.
INSTANTIATE_TEST_SUITE_P(
    Layouts, FocusChainTest,
    ::testing::Values(
        LayoutCase{"Collapsed", [](KeyboardTest&) {}, kListOnly},
        LayoutCase{"CollapsedWithUpperValueShown",
                   [](KeyboardTest& test) { test.Key(Qt::Key_Down); }, kListOnly},
        LayoutCase{"Editing", [](KeyboardTest& test) { test.Key(Qt::Key_Return); }, kEditor},
        LayoutCase{"Advanced",
                   [](KeyboardTest& test) { test.Key(QKeySequence(Qt::CTRL | Qt::Key_F)); },
                   Plus(kEditor, {"SearchValue", "SearchField", "Logic", "OmitChecked"})},
        LayoutCase{"AdvancedWithUpperValue",
                   [](KeyboardTest& test) {
                     // Down is sent first, while the list still has the focus given to it by the
                     // test body; it selects "Suppliers" before the search controls open.
                     test.Key(Qt::Key_Down);
                     test.Key(QKeySequence(Qt::CTRL | Qt::Key_F));
                   },
                   Plus(kEditor,
                        {"SearchValue", "SearchField", "Logic", "OmitChecked", "SearchValueTwo"})},
        LayoutCase{"CollapsedAgainByCancel",
                   [](KeyboardTest& test) {
                     // Opens the largest layout and then leaves it by pressing Space on the
                     // focused Cancel button, so the case shows that controls which were reachable
                     // drop out of the chain again.
                     test.Key(QKeySequence(Qt::CTRL | Qt::Key_F));
                     test.Named("CancelNew")->setFocus();
                     test.Key(Qt::Key_Space);
                   },
                   kListOnly}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return info.param.label; });

TEST_F(KeyboardTest, AFocusLeftBelowTheFrameMovesToTheList) {
  services.AddReference("Clients");
  Start();
  Key(Qt::Key_Return);
  Named("DisplayName")->setFocus();
  // Confirms the starting point. Without it the test could pass with a focus that had never left
  // the list.
  ASSERT_EQ(Focus(), Named("DisplayName"));
  // A drag of the border snaps the window back to the list alone.
  main->resize(main->width() + 40, main->height() + 40);
  QApplication::processEvents();
  EXPECT_EQ(Focus(), List());
}

// SearchField and Logic exist while the Editing layout hides them, so the test can set them there
// and have Apply refuse them. It does not say which control must hold the focus afterwards, only
// that it is one the user can see.
TEST_F(KeyboardTest, AFailedCheckOnAFieldOutOfSightLeavesTheFocusWhereItCanBeSeen) {
  services.AddReference("Clients");
  Start();
  Key(Qt::Key_Return);
  // A search field without logic, applied from the Editing layout, which does not show them.
  ShowComboText(Control<QComboBox>(*main, QStringLiteral("SearchField")), QStringLiteral("pCity"));
  auto* logic = Control<QComboBox>(*main, QStringLiteral("Logic"));
  // Both the selected entry and the typed text are emptied, so neither can supply a logic when the
  // check runs.
  logic->setCurrentIndex(-1);
  logic->setEditText(QString());
  Apply();
  ASSERT_EQ(Messages(), (std::vector<QString>{"Search Logic must be supplied."}));
  QApplication::processEvents();
  // Stops the test here if nothing has the focus, because the next line dereferences it.
  ASSERT_NE(Focus(), nullptr);
  EXPECT_TRUE(VisibleFocusChain::CanBeSeen(*main, *Focus())) << Focus()->objectName().toStdString();
}

TEST_F(KeyboardTest, TheFocusComesBackAfterTheWizard) {
  services.AddReference("Clients");
  Start();
  Key(Qt::Key_Return);
  Named("eMailField")->setFocus();
  // Set from inside the modal window. Without this flag the test would also pass if F1 did
  // nothing, since the focus would then never have left eMailField.
  bool opened = false;
  WhenWizard([&](AddWizard&) { opened = true; });
  Key(Qt::Key_F1);
  EXPECT_TRUE(opened);
  EXPECT_EQ(Focus(), Named("eMailField"));
}

TEST_F(KeyboardTest, TheFocusComesBackAfterTheCategoriesWindow) {
  services.AddReference("Clients");
  Start();
  Key(QKeySequence(Qt::CTRL | Qt::Key_F));
  bool opened = false;
  // Registered before "Category" is chosen, because that choice opens the window and does not
  // return until ApplyButton has closed it.
  WhenModal([&](QWidget* modal) {
    opened = qobject_cast<Categories*>(modal) != nullptr;
    Control<QPushButton>(*modal, QStringLiteral("ApplyButton"))->click();
  });
  Choose(Control<QComboBox>(*main, QStringLiteral("SearchField")), QStringLiteral("Category"));
  EXPECT_TRUE(opened);
  EXPECT_EQ(Focus(), Named("SearchField"));
}

// With a screen reader listening, Qt's accessibility bridge delivers each key a second time
// once the reader has seen it; the Return that chose "Category" then reaches the closed list.
TEST_F(KeyboardTest, AReturnDeliveredAgainToTheClosedListChoosesNothing) {
  services.AddReference("Clients");
  Start();
  Key(QKeySequence(Qt::CTRL | Qt::Key_F));
  // A count and not a flag, because a second opening is exactly what the test has to rule out.
  int opened = 0;
  WhenModal([&](QWidget* modal) {
    ++opened;
    Control<QPushButton>(*modal, QStringLiteral("ApplyButton"))->click();
  });
  auto* field = Control<QComboBox>(*main, QStringLiteral("SearchField"));
  Choose(field, QStringLiteral("Category"));
  // Sends the repeated Return directly to the combo box's item view, which still exists after its
  // popup has closed.
  QTest::keyClick(field->view(), Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(opened, 1);
  // ApplyButton was clicked without touching a box, and the value holds 24 characters, one for
  // each of the 24 category boxes. It must still be there after the second Return.
  EXPECT_EQ(Control<QLineEdit>(*main, QStringLiteral("SearchValue"))->text(), QString(24, u'0'));
}

// Here the function both presses the key and checks the outcome, since each command shows its
// effect in a different place. An ASSERT inside it leaves only that function, not the test body.
struct KeyCase {
  const char* label;
  std::function<void(KeyboardTest&)> check;
};

class CommandKeyTest : public KeyboardTest, public ::testing::WithParamInterface<KeyCase> {};

// Two references are added so that a deletion leaves something to compare, and the list has the
// focus before each case presses its key.
TEST_P(CommandKeyTest, RunsItsCommandFromTheList) {
  services.AddReference("Clients");
  services.AddReference("Suppliers");
  services.store.Put("Main", "Corvane Wizard", "No");
  Start();
  List()->setFocus();
  GetParam().check(*this);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, CommandKeyTest,
    ::testing::Values(
        KeyCase{"EnterEdits",
                [](KeyboardTest& test) {
                  test.Key(Qt::Key_Return);
                  EXPECT_TRUE(test.main->Layout().EditExpanded);
                  EXPECT_FALSE(test.main->Layout().AdvancedExpanded);
                }},
        KeyCase{"CtrlMEdits",
                [](KeyboardTest& test) {
                  test.Key(QKeySequence(Qt::CTRL | Qt::Key_M));
                  EXPECT_TRUE(test.main->Layout().EditExpanded);
                }},
        KeyCase{"DeleteRemoves",
                [](KeyboardTest& test) {
                  // The answer is queued before the key press, because the question is asked while
                  // the key is being handled. "Clients" is the reference removed, and the focus
                  // has to end on the list.
                  test.services.messages.answers.push_back(MessageAnswer::Yes);
                  test.Key(Qt::Key_Delete);
                  EXPECT_EQ(test.ListEntries(), std::vector<QString>{QStringLiteral("Suppliers")});
                  EXPECT_EQ(test.Focus(), test.List());
                }},
        KeyCase{"CtrlDAsks",
                [](KeyboardTest& test) {
                  // Unlike the Delete case, no Yes is queued here: the case checks that a Yes/No
                  // question is shown and that both references remain.
                  test.Key(QKeySequence(Qt::CTRL | Qt::Key_D));
                  ASSERT_EQ(test.services.messages.shown.size(), 1u);
                  EXPECT_EQ(test.services.messages.shown[0].buttons, MessageButtons::YesNo);
                  EXPECT_EQ(test.ListEntries().size(), 2u);
                }},
        KeyCase{"CtrlNStartsANewReference",
                [](KeyboardTest& test) {
                  // The file dialog's answer has to be waiting before Ctrl+N, which asks for a
                  // phonebook at once. One request, the open editor and the focus on DisplayName
                  // together show that the new reference was started.
                  test.services.fileDialogs.answers.push_back(QStringLiteral("/data/~phone.isd"));
                  test.Key(QKeySequence(Qt::CTRL | Qt::Key_N));
                  EXPECT_EQ(test.services.fileDialogs.requests.size(), 1u);
                  EXPECT_TRUE(test.main->Layout().EditExpanded);
                  EXPECT_EQ(test.Focus(), test.Named("DisplayName"));
                }},
        KeyCase{"CtrlFOpensTheSearchFeatures",
                [](KeyboardTest& test) {
                  test.Key(QKeySequence(Qt::CTRL | Qt::Key_F));
                  EXPECT_TRUE(test.main->Layout().AdvancedExpanded);
                }},
        KeyCase{"F1OpensTheWizardAtItsFirstPage",
                [](KeyboardTest& test) {
                  // Starts at a value that is not the first page, so a wizard that never opens
                  // fails the check. The page is read while the wizard is still open.
                  int page = -2;
                  test.WhenWizard([&](AddWizard&) { page = test.services.state.WizardPage; });
                  test.Key(Qt::Key_F1);
                  EXPECT_EQ(page, 0);
                }},
        KeyCase{"CtrlQCloses",
                [](KeyboardTest& test) {
                  test.Key(QKeySequence(Qt::CTRL | Qt::Key_Q));
                  EXPECT_FALSE(test.main->isVisible());
                }}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return info.param.label; });

// The caption is compared in full, including its mnemonic ampersand, and the key separately
// through the action's shortcut. A shortcut typed into the caption text would therefore fail.
TEST_F(KeyboardTest, TheMenuKeepsItsCaptionsAndShowsItsShortcuts) {
  services.AddReference("Clients");
  Start();
  const struct {
    const char* name;
    const char* caption;
    QKeySequence keys;
  } items[] = {{"mFileNew", "Define a &New Reference", QKeySequence(Qt::CTRL | Qt::Key_N)},
               {"mFileModify", "&Modify Selected References", QKeySequence(Qt::CTRL | Qt::Key_M)},
               {"mFileDelete", "&Delete Selected Reference", QKeySequence(Qt::CTRL | Qt::Key_D)},
               {"mFileAdvanced", "&Advanced Filtering", QKeySequence(Qt::CTRL | Qt::Key_F)},
               {"mFileExit", "E&xit", QKeySequence(Qt::CTRL | Qt::Key_Q)}};
  for (const auto& item : items) {
    QAction* action = Control<QAction>(*main, QString::fromLatin1(item.name));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), QString::fromLatin1(item.caption)) << item.name;
    EXPECT_EQ(action->shortcut(), item.keys) << item.name;
  }
}

TEST_F(KeyboardTest, ControlsAreNamedAfterTheirLabelsAndTags) {
  services.AddReference("Clients");
  Start();
  // The table also covers EmailType, which Tab never reaches, and the toolbar buttons, which
  // kTabOrder does not list.
  const struct {
    const char* control;
    const char* name;
  } cases[] = {{"ExistingABList", "References To Nimbra32 Telephone Books  ..."},
               {"TBPath", "Location of the Referenced Nimbra32 Telephone Book"},
               {"DisplayName", "Descriptive Reference to the Selected Nimbra32 Telephone Book"},
               {"eMailField", "Telephone Number Field (1-20) Containing Electronic Address ..."},
               {"SearchField", "Search Field"},
               {"Logic", "Search Logic"},
               {"SearchValue", "Search Value"},
               {"EmailType", "Default eMail Address Type ..."},
               {"BrosweTB", "Browse"},
               {"ABDisplayNameFormat(1)", "First, Last"},
               {"OmitChecked", "Omit Entries where the Electronic Address is blank."},
               {"toolbutton(9)", "Define A New Reference"},
               {"toolbutton(0)", "Modify Selected Reference"},
               {"toolbutton(1)", "Delete Selected Reference"},
               {"toolbutton(3)", "Advanced Filtering"},
               {"toolbutton(10)", "Help"},
               {"toolbutton(2)", "Close"}};
  for (const auto& item : cases) {
    QWidget* control = Named(item.control);
    // On Linux Qt reads a combo box's text as its name and gives the label by its relation;
    // the name set for it is what the other platforms read.
    const QString name =
        qobject_cast<QComboBox*>(control) ? control->accessibleName() : AccessibleName(control);
    EXPECT_EQ(name, QString::fromLatin1(item.name)) << item.control;
  }
  // The tooltip and the name say the same.
  EXPECT_EQ(Named("toolbutton(3)")->property("tag").toString(),
            QStringLiteral("Advanced Filtering"));
  // The buddy is what ties a label to its control, and the relation mentioned above for combo
  // boxes depends on it. Checking accessibleName alone would not notice a missing buddy.
  for (const char* labelled : {"Label6", "Label1", "Label3", "Label7", "Label9", "Label8"}) {
    EXPECT_NE(Control<QLabel>(*main, QString::fromLatin1(labelled))->buddy(), nullptr) << labelled;
  }
}

// The names have to follow the chosen logic in both directions: "Between" turns "Search Value"
// into "Lower Value", and "=" turns it back. A name set once at start would fail.
TEST_F(KeyboardTest, TheValueBoxesAreNamedAfterTheCaptionOverThem) {
  services.AddReference("Clients");
  Start();
  Key(QKeySequence(Qt::CTRL | Qt::Key_F));
  auto* logic = Control<QComboBox>(*main, QStringLiteral("Logic"));
  Choose(logic, QStringLiteral("Between"));
  EXPECT_EQ(AccessibleName(Named("SearchValue")), QStringLiteral("Lower Value"));
  EXPECT_EQ(AccessibleName(Named("SearchValueTwo")), QStringLiteral("Upper Value"));
  Choose(logic, QStringLiteral("="));
  EXPECT_EQ(AccessibleName(Named("SearchValue")), QStringLiteral("Search Value"));
}

TEST_F(KeyboardTest, EveryReachableControlOfTheAdvancedLayoutHasAName) {
  services.AddReference("Clients");
  Start();
  Key(QKeySequence(Qt::CTRL | Qt::Key_F));
  // Walks all descendants of the window instead of kTabOrder, so a control nobody added to that
  // list is checked too.
  for (QWidget* control : main->findChildren<QWidget*>()) {
    if (!(control->focusPolicy() & Qt::TabFocus) || !control->isVisibleTo(main.get())) continue;
    if (control->focusProxy()) continue;  // a combo box's text part speaks for the box
    EXPECT_FALSE(AccessibleName(control).isEmpty()) << control->objectName().toStdString();
  }
}

TEST_F(KeyboardTest, WizardPagesAreNamedAfterTheirHeaderAndTheirControlsAfterTheirLabels) {
  services.AddReference("Clients");
  Start();
  // Used later, when the loop clicks Browse on page 5; it must be queued before the wizard opens
  // because F1 blocks until the wizard closes.
  services.fileDialogs.answers.push_back(QStringLiteral("/data/new/~phone.isd"));
  std::vector<std::string> headers;
  WhenWizard([&](AddWizard& wizard) {
    auto* next = Control<QPushButton>(wizard, QStringLiteral("NextButton"));
    // One round more than the seven pages on this path. The rounds see pages 0, 1, 4, 5, 6, 7 and
    // 8, and the last one breaks out. If Next were refused on a page, its header would be recorded
    // again until the limit, giving 8 headers instead of 7.
    for (int step = 0; step < 8; ++step) {
      // Read afresh each round, because Next does not simply add one: page 1 is followed by page
      // 4. Frame and header are looked up by this number.
      const int page = services.state.WizardPage;
      auto* frame = Control<QWidget>(wizard, QStringLiteral("Frame(%1)").arg(page));
      auto* header = Control<QLabel>(wizard, QStringLiteral("Header(%1)").arg(page));
      EXPECT_EQ(AccessibleName(frame), header->text()) << page;
      headers.push_back(header->text().toStdString());
      for (QWidget* control : frame->findChildren<QWidget*>()) {
        if (!(control->focusPolicy() & Qt::TabFocus) || !control->isVisibleTo(&wizard)) continue;
        EXPECT_FALSE(AccessibleName(control).isEmpty())
            << page << " " << control->objectName().toStdString();
      }
      // Pages 5 to 7 are filled in only after their names have been checked and before Next is
      // clicked. On page 8 the loop stops without clicking, and WhenWizard then cancels the
      // wizard.
      if (page == 5) Control<QPushButton>(wizard, QStringLiteral("BrosweTB"))->click();
      if (page == 6) Type(Control<QLineEdit>(wizard, QStringLiteral("DisplayName")), "New");
      if (page == 7) Type(Control<QLineEdit>(wizard, QStringLiteral("eMailField")), "3");
      if (page == 8) break;
      next->click();
    }
    EXPECT_EQ(AccessibleName(Control<QWidget>(wizard, QStringLiteral("TBPath"))),
              QStringLiteral("Location of your Nimbra32 Phonebook file ..."));
  });
  Key(Qt::Key_F1);
  EXPECT_EQ(headers.size(), 7u);  // pages 0, 1, 4, 5, 6, 7 and 8
}

TEST_F(KeyboardTest, CategoryBoxesAreNamedAfterTheirCategoryEvenWithoutNames) {
  // No names file beside this phonebook: the boxes have no caption.
  services.AddReference("Clients", "/nowhere/~phone.isd");
  Start();
  Key(QKeySequence(Qt::CTRL | Qt::Key_F));
  std::vector<QString> names;
  WhenModal([&](QWidget* modal) {
    // The boxes are indexed from 0 but named from 1, so box 0 is "Category 1" and box 23 is
    // "Category 24".
    for (int n = 0; n < 24; ++n)
      names.push_back(AccessibleName(Control<QCheckBox>(*modal, "Category", n)));
    Control<QPushButton>(*modal, QStringLiteral("ApplyButton"))->click();
  });
  Choose(Control<QComboBox>(*main, QStringLiteral("SearchField")), QStringLiteral("Category"));
  // Guards the two lines below: front and back must not be called on an empty vector, which is
  // what remains if the window never opened.
  ASSERT_EQ(names.size(), 24u);
  EXPECT_EQ(names.front(), QStringLiteral("Category 1"));
  EXPECT_EQ(names.back(), QStringLiteral("Category 24"));
}

TEST_F(KeyboardTest, AMessageBoxIsAnnouncedWithItsText) {
  QString description;
  // Show blocks until the box is closed, so the timer is started first and fires inside the box's
  // own event loop. There it reads the description and accepts the box, which lets Show return.
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    description = box->accessibleDescription();
    box->accept();
  });
  // Uses the Qt message boxes directly instead of the fixture's services.messages, because only a
  // real QMessageBox has an accessible description to read.
  QtMessageBoxes boxes;
  boxes.Show(nullptr, QStringLiteral("Corvane v1.1"),
             QStringLiteral("Upper Limit must be supplied."), MessageIcon::Critical,
             MessageButtons::Ok);
  EXPECT_EQ(description, QStringLiteral("Upper Limit must be supplied."));
}

}  // namespace
}  // namespace corvane::testing
