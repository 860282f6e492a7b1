// The Help menu after Tools: the user guide in a window of its own and the About box, both
// through the seams; the menu bar keeps its one row, and the wizard stays the toolbar's help.

#include "ui/help_menu.h"

#include <QAccessible>
#include <QMenu>
#include <QMenuBar>
#include <QTextBrowser>
#include <QtGlobal>

#include "main_window_fixture.h"

namespace corvane::testing {
namespace {

using HelpMenuTest = MainWindowTest;

QStringList Captions(QMenu* menu) {
  QStringList captions;
  for (QAction* action : menu->actions()) {
    if (!action->isSeparator()) captions << action->text();
  }
  return captions;
}

TEST_F(HelpMenuTest, HelpFollowsToolsInTheOneRowOfTheMenuBar) {
  Store({"Office"});
  Start();
  QMenuBar* bar = window->menuBar();
  QStringList titles;
  for (QAction* menu : bar->actions()) titles << menu->text();
  EXPECT_EQ(titles, (QStringList{"&File", "&Tools", "&Help"}));
  EXPECT_EQ(Captions(Control<QMenu>(*window, "mHelp")),
            (QStringList{"&User Guide", "&About Corvane"}));
  // Each title whole in the bar's one row, none pushed into the overflow button; the bar keeps
  // the height the layouts count on.
  const int row = bar->actionGeometry(bar->actions().first()).top();
  for (QAction* menu : bar->actions()) {
    const QRect title = bar->actionGeometry(menu);
    EXPECT_FALSE(title.isEmpty()) << menu->text().toStdString();
    EXPECT_TRUE(bar->rect().contains(title)) << menu->text().toStdString();
    EXPECT_EQ(title.top(), row) << menu->text().toStdString();
  }
  EXPECT_EQ(bar->heightForWidth(window->width()), bar->height());
  EXPECT_EQ(WindowHeight(), TwipsToPixels(2700));
}

TEST_F(HelpMenuTest, TheUserGuideCoversWhatTheWizardLeavesOutAndGivesTheFocusBack) {
  Store({"Office"});
  Start();
  auto* list = Control<ReferenceList>(*window, "ExistingABList");
  list->setFocus();
  QString shown;
  modals.OnModal([&](QDialog& dialog) {
    EXPECT_EQ(dialog.objectName(), "UserGuide");
    EXPECT_EQ(dialog.windowTitle(), "Corvane User Guide");
    auto* text = Control<QTextBrowser>(dialog, "GuideText");
    shown = text->toPlainText();
    EXPECT_EQ(QApplication::focusWidget(), text);
    // Every control the keyboard reaches is named for a screen reader.
    for (QWidget* control : dialog.findChildren<QWidget*>()) {
      if (!(control->focusPolicy() & Qt::TabFocus)) continue;
      QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control);
      EXPECT_FALSE(face && face->text(QAccessible::Name).isEmpty())
          << control->objectName().toStdString();
    }
    QTest::keyClick(text, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), Control<QPushButton>(dialog, "CloseGuide"));
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
  });
  Control<QAction>(*window, "mHelpGuide")->trigger();
  EXPECT_EQ(modals.names, std::vector<QString>{"UserGuide"});
  // Drawn from its Markdown, not shown as the source.
  EXPECT_FALSE(shown.contains(QStringLiteral("## ")));
  for (const char* section : {"Search features", "The Tools menu", "The command line",
                              "Test Selected Reference", "corvane-cli check"}) {
    EXPECT_TRUE(shown.contains(QString::fromLatin1(section))) << section;
  }
  EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == list; }, 2000));
  EXPECT_TRUE(services.messages.shown.empty());
}

TEST_F(HelpMenuTest, AboutNamesTheVersionTheLicenceAndTheLibraries) {
  Store({"Office"});
  Start();
  services.messages.answers.push_back(MessageAnswer::Ok);
  Control<QAction>(*window, "mHelpAbout")->trigger();
  ASSERT_EQ(services.messages.shown.size(), 1u);
  const auto& about = services.messages.shown.front();
  EXPECT_EQ(about.title, QStringLiteral("Corvane v1.1"));
  EXPECT_EQ(about.icon, MessageIcon::Information);
  EXPECT_EQ(about.buttons, MessageButtons::Ok);
  EXPECT_TRUE(about.text.startsWith(QStringLiteral("Corvane " CORVANE_VERSION "\n")))
      << about.text.toStdString();
  for (const QString& part :
       {QStringLiteral("MIT License"), QStringLiteral("Qt ") + QString::fromLatin1(qVersion()),
        QStringLiteral("LGPL"), QStringLiteral("SQLite")}) {
    EXPECT_TRUE(about.text.contains(part)) << part.toStdString();
  }
#ifdef _WIN32
  EXPECT_TRUE(about.text.contains(QStringLiteral("mingw-w64 runtime")));
#endif
  EXPECT_EQ(modals.opened, 0);
}

// F1 and the toolbar's Help still open the wizard at its first page.
TEST_F(HelpMenuTest, TheToolbarsHelpIsStillTheWizard) {
  Store({"Office"});
  Start();
  modals.OnModal([&](QDialog& dialog) {
    EXPECT_EQ(State().WizardPage, 0) << "opened at";
    (void)dialog;
  });
  Button(10)->click();
  EXPECT_EQ(modals.names, std::vector<QString>{"AddWizard"});
}

}  // namespace
}  // namespace corvane::testing
