// Corvane's windows over one store file with others at work on it: two windows editing the
// same reference, each over a store of its own as two running programs would be, and the
// provider reading every reference from its own process while the window applies, removes
// and finishes the wizard. Nobody sees an error or half a reference, and nothing is lost.
// And a program that locks the store while the window runs: a reference or the list that
// could not be read is said to be so, never shown empty or short as if it were the store's.

#include <QRadioButton>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <set>

#include "platform/posix/sqlite_settings_store.h"
#include "reliability/child_process.h"
#include "reliability/reference_values.h"
#include "reliability_fixture.h"

namespace corvane::testing {
namespace {

using namespace std::chrono_literals;

// One running Corvane: its own store object on the file, its own window and dialogs.
struct Session {
  explicit Session(const std::string& path) : store(std::make_unique<SqliteSettingsStore>(path)) {}
  ~Session() { main.reset(); }

  void Start() {
    main = std::make_unique<MainWindow>(services);
    main->Load();
    main->show();
    Activate();
  }
  void Activate() {
    QApplication::setActiveWindow(main.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
  }

  int Row(const std::string& name) const {
    const auto* list = Control<ReferenceList>(*main, "ExistingABList");
    for (int row = 0; row < list->count(); ++row) {
      if (FromQt(list->text(row)) == name) return row;
    }
    return -1;
  }

  // Clicks the list entry, as the user picks a reference.
  void Select(const std::string& name) {
    auto* list = Control<ReferenceList>(*main, "ExistingABList");
    const int row = Row(name);
    ASSERT_GE(row, 0) << name << " is not listed";
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->rowRect(row).center());
    QApplication::processEvents();
    ASSERT_EQ(FromQt(Control<QLineEdit>(*main, "DisplayName")->text()), name);
  }

  // Types the values of NumberedReference(selected reference, number) into the editor and
  // applies them, confirming that the name is the listed one.
  void Apply(int number) {
    main->RunCommand(kModifyCommand);
    const ReferenceSettings values = NumberedReference("", number);
    Retype(Control<QLineEdit>(*main, "TBPath"), ToQt(values.Path));
    Retype(Control<QLineEdit>(*main, "eMailField"), QString::number(number % 20 + 1));
    QTest::mouseClick(Control<QRadioButton>(*main, "ABDisplayNameFormat", number % 2),
                      Qt::LeftButton);
    messages.answers.push_back(MessageAnswer::Yes);
    QTest::mouseClick(Control<QPushButton>(*main, "ApplyNewData"), Qt::LeftButton);
    QApplication::processEvents();
  }

  // A new reference NumberedReference(name, number) through the wizard, from its file page
  // to Finish.
  void FinishWizard(const std::string& name, int number) {
    const ReferenceSettings values = NumberedReference(name, number);
    modals.OnModal([&](QDialog& wizard) {
      auto next = [&] {
        QTest::mouseClick(Control<QPushButton>(wizard, "NextButton"), Qt::LeftButton);
      };
      fileDialogs.answers.push_back(ToQt(values.Path));
      QTest::mouseClick(Control<QPushButton>(wizard, "BrosweTB"), Qt::LeftButton);
      next();
      QTest::keyClicks(Control<QLineEdit>(wizard, "DisplayName"), ToQt(name));
      next();
      QTest::keyClicks(Control<QLineEdit>(wizard, "eMailField"), QString::number(number % 20 + 1));
      next();
      QTest::mouseClick(Control<QRadioButton>(wizard, "ABDisplayNameFormat", number % 2),
                        Qt::LeftButton);
      next();
      next();
      EXPECT_FALSE(wizard.isVisible()) << "the wizard did not finish";
    });
    main->RunCommand(kNewCommand);
    modals.OnModal({});
    ASSERT_GE(Row(name), 0) << name << " was not listed";
  }

  void Remove(const std::string& name) {
    Select(name);
    messages.answers.push_back(MessageAnswer::Yes);
    main->RunCommand(kDeleteCommand);
    ASSERT_EQ(Row(name), -1) << name << " is still listed";
  }

  // The messages that were no question: errors and notes.
  std::vector<std::string> Complaints() const {
    std::vector<std::string> texts;
    for (const auto& shown : messages.shown) {
      if (shown.icon != MessageIcon::Question) texts.push_back(FromQt(shown.text));
    }
    return texts;
  }

  static void Retype(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
  }

  AppState state;
  std::unique_ptr<SqliteSettingsStore> store;
  ReferenceStore references{*store};
  ScriptedMessageBoxes messages;
  ScriptedFileDialogs fileDialogs;
  RecordingKeySender keys;
  ScriptedProgramStarter programs;
  ScriptedModals modals;
  MissingIsamLibrary isam;
  WindowServices services{state, references, messages, fileDialogs, keys,   programs,
                          isam,  "",         nullptr,  nullptr,     &modals};
  std::unique_ptr<MainWindow> main;
};

// The number of the whole NumberedReference stored under name, -1 when it is not whole.
int StoredNumber(const std::string& path, const std::string& name) {
  const std::unique_ptr<SettingsStore> store = OpenSqliteSettingsStore(path);
  return NumberOfWholeReference(name, ReferenceStore(*store).ReadReference(name));
}

// What the editor shows of a NumberedReference: its number, or -1 when the fields are not
// all of one.
int ShownNumber(const Session& session, const std::string& name) {
  const std::string path = FromQt(Control<QLineEdit>(*session.main, "TBPath")->text());
  ReferenceSettings shown = NumberedReference(name, 0);
  shown.Path = path;
  shown.EmailField = std::to_string(
      std::atoi(FromQt(Control<QLineEdit>(*session.main, "eMailField")->text()).c_str()) - 1);
  shown.DisplayNameFormat =
      Control<QRadioButton>(*session.main, "ABDisplayNameFormat", 1)->isChecked() ? "F L" : "L, F";
  return NumberOfWholeReference(name, shown);
}

// A store in folder holding NumberedReference Home (10) and Office (20); returns its path.
std::string StoreOfHomeAndOffice(const TempFolder& folder) {
  const std::string path = folder.File("settings.sqlite3");
  const std::unique_ptr<SettingsStore> store = OpenSqliteSettingsStore(path);
  ReferenceStore references(*store);
  references.WriteEditorReference(NumberedReference("Home", 10));
  references.WriteEditorReference(NumberedReference("Office", 20));
  return path;
}

// Another program's connection to the store at path, which switches the file to the rollback
// journal (as on a file system without shared memory), so that its BEGIN EXCLUSIVE shuts
// readers out as well; nullptr when it cannot.
sqlite3* OpenWithoutWriteAheadLog(const std::string& path) {
  sqlite3* holder = nullptr;
  if (sqlite3_open(path.c_str(), &holder) != SQLITE_OK ||
      sqlite3_exec(holder, "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr) !=
          SQLITE_OK) {
    sqlite3_close(holder);
    return nullptr;
  }
  return holder;
}

TEST(TwoWindows, EditingOneReferenceBothSaveAndTheLastWins) {
  TempFolder folder;
  const std::string path = StoreOfHomeAndOffice(folder);
  Session first(path), second(path);
  first.Start();
  second.Start();
  first.Activate();
  first.Select("Office");
  second.Activate();
  second.Select("Office");

  first.Activate();
  first.Apply(21);
  EXPECT_EQ(StoredNumber(path, "Office"), 21);
  // The second window still shows what it loaded, and its Apply replaces the whole reference.
  second.Activate();
  EXPECT_EQ(ShownNumber(second, "Office"), 20);
  second.Apply(22);
  EXPECT_EQ(StoredNumber(path, "Office"), 22);
  EXPECT_EQ(StoredNumber(path, "Home"), 10);

  for (Session* session : {&first, &second}) {
    EXPECT_TRUE(session->Complaints().empty()) << session->Complaints().front();
    EXPECT_EQ(session->Row("Office"), 1);
  }
  // Selected again, the entry shows what the store holds now.
  first.Activate();
  first.Select("Home");
  EXPECT_EQ(ShownNumber(first, "Home"), 10);
  first.Select("Office");
  EXPECT_EQ(ShownNumber(first, "Office"), 22);
}

// The provider's reader (store_helper read) opens the store afresh again and again, each
// pass in one snapshot, while one window finishes the wizard, applies and removes.
TEST(ProviderReadingWhileTheWindowWrites, NeverSeesHalfAReference) {
  TempFolder folder;
  const std::string path = folder.File("settings.sqlite3");
  {
    const std::unique_ptr<SettingsStore> store = OpenSqliteSettingsStore(path);
    ReferenceStore(*store).WriteEditorReference(NumberedReference("Keep", 0));
  }
  ChildProcess reader({RELIABILITY_STORE_HELPER, "read", path});
  ASSERT_TRUE(reader.WaitForLine("ready", 30s));

  Session session(path);
  session.Start();
  std::set<std::string> survivors = {"Keep"};
  std::map<std::string, int> last = {{"Keep", 0}};
  constexpr int kRounds = 10;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::string name = NumberedName("Wizard", round);
    session.FinishWizard(name, 4 * round + 1);
    reader.Pump(0ms);
    session.Select(name);
    session.Apply(4 * round + 2);
    reader.Pump(0ms);
    session.Select("Keep");
    session.Apply(4 * round + 3);
    last["Keep"] = 4 * round + 3;
    reader.Pump(0ms);
    if (round % 2 == 0) {
      session.Remove(name);
    } else {
      survivors.insert(name);
      last[name] = 4 * round + 2;
    }
    reader.Pump(0ms);
    if (::testing::Test::HasFatalFailure()) return;
  }
  EXPECT_TRUE(session.Complaints().empty()) << session.Complaints().front();

  reader.CloseInput();
  ASSERT_TRUE(reader.WaitForLine("end", 60s));
  std::vector<std::string> violations;
  std::set<std::string> listed;
  for (const std::string& line : reader.Lines()) {
    if (line.rfind("violation: ", 0) == 0) violations.push_back(line);
    if (line.rfind("listed ", 0) == 0) listed.insert(line.substr(7));
  }
  EXPECT_TRUE(reader.ExitedWith(0));
  EXPECT_TRUE(violations.empty()) << violations.front();
  EXPECT_EQ(listed, survivors);
  // The reader must have read while the window wrote, not only before and after.
  const auto summary =
      std::find_if(reader.Lines().begin(), reader.Lines().end(),
                   [](const std::string& line) { return line.rfind("passes ", 0) == 0; });
  ASSERT_NE(summary, reader.Lines().end());
  EXPECT_GT(std::atoi(summary->substr(summary->find("states ") + 7).c_str()), 2) << *summary;
  for (const auto& [name, number] : last) EXPECT_EQ(StoredNumber(path, name), number) << name;
}

// Without the write-ahead log (a file system without shared memory keeps the rollback
// journal) another program's BEGIN EXCLUSIVE shuts readers out as well.
TEST(LockedWhileRunning, PickingAReferenceSaysItCouldNotBeRead) {
  TempFolder folder;
  const std::string path = StoreOfHomeAndOffice(folder);
  sqlite3* const holder = OpenWithoutWriteAheadLog(path);
  ASSERT_NE(holder, nullptr);
  Session session(path);
  session.store->SetWaitLimit(300ms);
  session.Start();
  ASSERT_EQ(ShownNumber(session, "Home"), 10);

  ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  session.Select("Office");
  const std::vector<std::string> complaints = session.Complaints();
  ASSERT_EQ(complaints.size(), 1u);
  EXPECT_NE(complaints[0].find("'Office' could not be read"), std::string::npos) << complaints[0];
  EXPECT_NE(complaints[0].find("another program keeps the store locked"), std::string::npos)
      << complaints[0];

  sqlite3_close(holder);
  session.Select("Home");
  session.Select("Office");
  EXPECT_EQ(ShownNumber(session, "Office"), 20);
  EXPECT_EQ(session.Complaints().size(), 1u);
}

// A lock taken after the program found the store usable and before the window listed it: the
// window says that the list could not be read, instead of an empty list and the first-run
// wizard. Try again lists the store once the lock is gone; No ends the program.
TEST(LockedWhileRunning, AListThatCouldNotBeReadIsSaidSoAndTriedAgain) {
  TempFolder folder;
  const std::string path = StoreOfHomeAndOffice(folder);
  sqlite3* const holder = OpenWithoutWriteAheadLog(path);
  ASSERT_NE(holder, nullptr);
  for (const bool tryAgain : {false, true}) {
    SCOPED_TRACE(tryAgain ? "try again" : "give up");
    Session session(path);
    session.store->SetWaitLimit(300ms);
    ASSERT_EQ(session.store->Problem(), "");  // the program's check at start-up
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    if (tryAgain) {
      // Still locked at the first try again; the other program lets go during the second
      // message.
      session.messages.answers = {MessageAnswer::Yes, MessageAnswer::Yes};
      session.messages.onShow = [&](const ScriptedMessageBoxes::Shown&) {
        if (session.messages.shown.size() == 2) {
          sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
        }
      };
    }
    session.Start();
    if (!tryAgain) sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);

    const std::vector<std::string> complaints = session.Complaints();
    ASSERT_EQ(complaints.size(), tryAgain ? 2u : 1u);
    for (const std::string& complaint : complaints) {
      EXPECT_NE(complaint.find("The list of references could not be read"), std::string::npos)
          << complaint;
      EXPECT_NE(complaint.find("another program keeps the store locked"), std::string::npos)
          << complaint;
      EXPECT_NE(complaint.find("Try again?"), std::string::npos) << complaint;
    }
    EXPECT_EQ(session.modals.opened, 0) << "the first-run wizard opened";
    EXPECT_EQ(session.main->ProgramEnded(), !tryAgain);
    EXPECT_EQ(Control<ReferenceList>(*session.main, "ExistingABList")->count(), tryAgain ? 2 : 0);
  }
  sqlite3_close(holder);
}

}  // namespace
}  // namespace corvane::testing
