// The Tools menu beside File: the test of the selected reference in a dialog whose report
// can be copied, and the export and import of registry files through the file dialog and
// message box seams. The File menu keeps its items.

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <sstream>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "main_window_fixture.h"
#include "maintenance/registry_file.h"
#include "support/temp_folder.h"

namespace corvane::testing {
namespace {

class ToolsMenuTest : public MainWindowTest {
 protected:
  MainWindow& StartWithCheck() {
    services.checkReference = [this](const std::string& name) {
      checked.push_back(name);
      return "Check of the reference \"" + name + "\"\nOK       Stored values: fine.\n";
    };
    window = std::make_unique<MainWindow>(services.Services());
    window->Load();
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    return *window;
  }
  void Trigger(const char* action) { Control<QAction>(*window, action)->trigger(); }
  std::string File(const std::string& name) const { return folder_.File(name); }

  TempFolder folder_;
  std::vector<std::string> checked;
};

TEST_F(ToolsMenuTest, ToolsStandsBesideFileWithItsThreeItems) {
  Store({"Office"});
  StartWithCheck();
  const QList<QAction*> menus = window->menuBar()->actions();
  ASSERT_GE(menus.size(), 2);
  EXPECT_EQ(menus[0]->text(), "&File");
  EXPECT_EQ(menus[1]->text(), "&Tools");
  QStringList items;
  for (QAction* action : Control<QMenu>(*window, "mTools")->actions()) {
    if (!action->isSeparator()) items << action->text();
  }
  EXPECT_EQ(items, (QStringList{"&Test Selected Reference...", "&Export References...",
                                "&Import References..."}));
  EXPECT_EQ(Control<QMenu>(*window, "mFile")->actions().size(), 9);
}

TEST_F(ToolsMenuTest, TheReportOfTheSelectedReferenceCanBeCopied) {
  Store({"Office", "Home"});
  StartWithCheck();
  const std::vector<QString> entries = ListEntries();
  window->References().SelectListEntry(
      static_cast<int>(std::find(entries.begin(), entries.end(), "Home") - entries.begin()));
  auto* list = Control<ReferenceList>(*window, "ExistingABList");
  list->setFocus();
  QString shown;
  modals.OnModal([&](QDialog& dialog) {
    auto* text = Control<QPlainTextEdit>(dialog, "ReportText");
    shown = text->toPlainText();
    EXPECT_TRUE(text->isReadOnly());
    EXPECT_EQ(QApplication::focusWidget(), text);
    // Tab leaves the text for the buttons; Escape closes.
    QTest::keyClick(text, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), Control<QPushButton>(dialog, "CopyReport"));
    QTest::mouseClick(Control<QPushButton>(dialog, "CopyReport"), Qt::LeftButton);
    QTest::keyClick(&dialog, Qt::Key_Escape);
  });
  Trigger("mToolsTest");
  EXPECT_EQ(checked, std::vector<std::string>{"Home"});
  EXPECT_EQ(shown, "Check of the reference \"Home\"\nOK       Stored values: fine.\n");
  EXPECT_EQ(QApplication::clipboard()->text(), shown);
  EXPECT_EQ(modals.names, std::vector<QString>{"ReportDialog"});
  // The keyboard is back on the list the test was started from.
  EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == list; }, 2000));
}

TEST_F(ToolsMenuTest, WithoutASelectionTheTestSaysWhatToDo) {
  Store({"Office"});
  StartWithCheck();
  Control<ReferenceList>(*window, "ExistingABList")->clearSelection();
  Trigger("mToolsTest");
  ASSERT_EQ(services.messages.shown.size(), 1u);
  EXPECT_EQ(services.messages.shown[0].text, "Please select the reference to test in the list.");
  // The message takes the place of the dialog, which is not opened at all.
  EXPECT_EQ(modals.opened, 0);
}

TEST_F(ToolsMenuTest, ExportWritesTheListedReferencesWhereTheUserChose) {
  Store({"Office", "Home"});
  StartWithCheck();
  const std::string file = File("refs.reg");
  services.fileDialogs.answers.push_back(QString::fromStdString(file));
  Trigger("mToolsExport");
  ASSERT_EQ(services.fileDialogs.requests.size(), 1u);
  EXPECT_EQ(services.fileDialogs.requests[0].filter, "Registry Files (*.reg)|*.reg");
  EXPECT_TRUE(services.fileDialogs.requests[0].saveStyle);
  EXPECT_EQ(ParseRegistryFile(ReadWholeFile(file, kRegistryFileSizeLimit)).references.size(), 2u);
  ASSERT_EQ(services.messages.shown.size(), 1u);
  EXPECT_EQ(services.messages.shown[0].icon, MessageIcon::Information);
  EXPECT_EQ(services.messages.shown[0].text,
            QString::fromStdString("2 references exported to " + file + "."));

  // Cancelled: nothing is written and nothing is said.
  std::filesystem::remove(file);
  Trigger("mToolsExport");
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_EQ(services.messages.shown.size(), 1u);
}

// The export goes into the file as the references are read, and a reference it refuses part
// of the way through leaves the older file whole and no temporary beside it; with nothing
// listed no file is asked for.
TEST_F(ToolsMenuTest, AnExportThatFailsPartWayLeavesTheOlderFile) {
  Store({"Alpha", "Beta"});
  // A zero character reads back as the end of the value on every system.
  services.store.Put(ReferenceStore::SectionFor("Beta"), "SearchValue", std::string("a\0b", 3));
  StartWithCheck();
  const std::string file = File("refs.reg");
  { std::ofstream(file, std::ios::binary) << "the older file"; }
  services.fileDialogs.answers.push_back(QString::fromStdString(file));
  Trigger("mToolsExport");
  ASSERT_EQ(services.messages.shown.size(), 1u);
  EXPECT_EQ(services.messages.shown[0].icon, MessageIcon::Critical);
  EXPECT_TRUE(services.messages.shown[0].text.startsWith(
      QStringLiteral("The references could not be exported. The reference \"Beta\" cannot be "
                     "written to a registry file so that it reads back unchanged")))
      << services.messages.shown[0].text.toStdString();
  std::ifstream in(file, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the older file");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(File("")),
                          std::filesystem::directory_iterator()),
            1);

  services.store.Put(ReferenceStore::SectionFor("Alpha"), "Path", "");
  services.store.Put(ReferenceStore::SectionFor("Beta"), "Path", "");
  Trigger("mToolsExport");
  EXPECT_EQ(services.fileDialogs.requests.size(), 1u);
  ASSERT_EQ(services.messages.shown.size(), 2u);
  EXPECT_EQ(services.messages.shown[1].text, QStringLiteral("There is no reference to export."));
}

TEST_F(ToolsMenuTest, ImportShowsWhatItWillDoAndWritesOnlyOnYes) {
  Store({"Office"});
  // The file: a new reference, then Office with another path (the file keeps the order in
  // which they were written, and the question follows the file).
  MemorySettingsStore other;
  ReferenceStore source(other);
  source.WriteWizardReference("Branch", "/branch/~phone.isd", "1", "L, F");
  source.WriteWizardReference("Office", "/other/~phone.isd", "4", "F L");
  const std::string file = File("in.reg");
  WriteWholeFile(file, RegistryFileBytes(CollectReferences(source, {})));
  StartWithCheck();

  struct Case {
    MessageAnswer answer;
    std::vector<QString> list;
    std::string officePath;
  };
  // "No" has to come first: it must leave everything as it was, and "Yes" then starts from that
  // same state.
  for (const Case& c : {Case{MessageAnswer::No, {"Office"}, "/data/Office/~phone.isd"},
                        Case{MessageAnswer::Yes, {"Office", "Branch"}, "/other/~phone.isd"}}) {
    // Each round looks at messages by position, so those of the round before have to go.
    services.messages.shown.clear();
    services.fileDialogs.answers.push_back(QString::fromStdString(file));
    services.messages.answers.push_back(c.answer);
    Trigger("mToolsImport");
    ASSERT_GE(services.messages.shown.size(), 1u);
    EXPECT_EQ(services.messages.shown[0].icon, MessageIcon::Question);
    EXPECT_EQ(services.messages.shown[0].text,
              QString::fromStdString("Import these references from " + file +
                                     "?\n\nAdd \"Branch\"\nReplace \"Office\"\n"));
    // After "Yes" a second message reports the result.
    if (c.answer == MessageAnswer::Yes) {
      ASSERT_EQ(services.messages.shown.size(), 2u);
      EXPECT_EQ(services.messages.shown[1].text, "2 references imported.");
    }
    // A replaced reference keeps its place and a new one goes to the end: Office stays first
    // although the file has Branch before it.
    EXPECT_EQ(ListEntries(), c.list);
    EXPECT_EQ(services.references.ReadKey("Office", "Path"), c.officePath);
  }
  // The shown Office was loaded again with its new values.
  EXPECT_EQ(SelectedRow(), 0);
  EXPECT_EQ(Control<QLineEdit>(*window, "TBPath")->text(), "/other/~phone.isd");
}

TEST_F(ToolsMenuTest, AFaultyFileIsRefusedAndChangesNothing) {
  Store({"Office"});
  StartWithCheck();
  const std::string file = File("bad.reg");
  // Binary mode keeps the line ends exactly as written here on every platform.
  std::ofstream(file, std::ios::binary)
      << "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\VB and VBA Program "
         "Settings\\NIMBRA\\Address Books\\Office]\r\n\"DisplayName\"=\"Office\"\r\n"
         "\"Path\"=\"/x/~phone.isd\"\r\n\"EmailField\"=\"25\"\r\n";
  services.fileDialogs.answers.push_back(QString::fromStdString(file));
  // Storing and starting have used the store already. Cleared here, the log shows just what the
  // import does, and it must stay empty.
  services.store.log.clear();
  Trigger("mToolsImport");
  ASSERT_EQ(services.messages.shown.size(), 1u);
  EXPECT_EQ(services.messages.shown[0].icon, MessageIcon::Critical);
  // Checks the beginning alone, so the reason that follows can be worded freely.
  EXPECT_TRUE(services.messages.shown[0].text.startsWith("Nothing was imported:"));
  EXPECT_TRUE(services.store.log.empty());
  EXPECT_EQ(services.references.ReadKey("Office", "Path"), "/data/Office/~phone.isd");
}

// A big import asks in a few lines, counts and the first names, and shows its progress with
// Cancel; a cancel puts back what was written and says so.
TEST_F(ToolsMenuTest, ABigImportAsksInAFewLinesAndCanBeCancelled) {
  Store({"Office"});
  MemorySettingsStore other;
  ReferenceStore source(other);
  source.WriteWizardReference("Office", "/other/~phone.isd", "4", "F L");
  for (int i = 0; i < 3000; ++i) {
    source.WriteWizardReference("R" + std::to_string(10000 + i), "/r/~phone.isd", "1", "L, F");
  }
  const std::string file = File("big.reg");
  WriteWholeFile(file, RegistryFileBytes(CollectReferences(source, {})));
  StartWithCheck();

  services.fileDialogs.answers.push_back(QString::fromStdString(file));
  services.messages.answers.push_back(MessageAnswer::Yes);
  // The Cancel the user presses once the progress shows; the import looks at it between
  // references.
  bool cancelled = false;
  QTimer::singleShot(0, window.get(), [&] {
    if (auto* progress = window->findChild<QProgressDialog*>("ImportProgress")) {
      progress->cancel();
      cancelled = true;
    }
  });
  Trigger("mToolsImport");
  ASSERT_EQ(services.messages.shown.size(), 2u);
  EXPECT_EQ(services.messages.shown[0].text,
            QString::fromStdString("Import these references from " + file +
                                   "?\n\nAdd 3000 references: \"R10000\", \"R10001\", \"R10002\" "
                                   "and 2997 more\nReplace 1 reference: \"Office\"\n"));
  EXPECT_TRUE(cancelled);
  EXPECT_EQ(services.messages.shown[1].text, "The import was cancelled; nothing was imported.");
  EXPECT_EQ(services.references.ListSections(), std::vector<std::string>{"Office"});
  EXPECT_EQ(services.references.ReadKey("Office", "Path"), "/data/Office/~phone.isd");
  EXPECT_EQ(ListEntries(), std::vector<QString>{"Office"});
  EXPECT_EQ(window->findChild<QProgressDialog*>("ImportProgress"), nullptr);
}

#ifndef _WIN32
// A pipe would freeze the window until some writer came, /dev/zero fill the memory until the
// program ended: each is refused at once with a message, and the window goes on.
TEST_F(ToolsMenuTest, AnImportOfWhatIsNoOrdinaryFileIsRefusedAtOnce) {
  Store({"Office"});
  StartWithCheck();
  const std::string fifo = File("pipe.reg");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& file : {fifo, std::string("/dev/zero")}) {
    services.messages.shown.clear();
    services.fileDialogs.answers.push_back(QString::fromStdString(file));
    services.store.log.clear();
    Trigger("mToolsImport");
    ASSERT_EQ(services.messages.shown.size(), 1u) << file;
    EXPECT_EQ(services.messages.shown[0].icon, MessageIcon::Critical);
    EXPECT_EQ(services.messages.shown[0].text,
              QString::fromStdString("Nothing was imported. Cannot read " + file +
                                     ": it is not an ordinary file (a device, a pipe or the "
                                     "like)."));
    EXPECT_TRUE(services.store.log.empty());
  }
  EXPECT_EQ(ListEntries(), std::vector<QString>{"Office"});
}
#endif

}  // namespace
}  // namespace corvane::testing
