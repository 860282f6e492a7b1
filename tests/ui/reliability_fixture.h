#pragma once

// The windows over the real portable store in a file of the test's own, with scripted
// dialogs, so that a test sees what the user would see and what the file holds afterwards.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/qt/text_codec.h"
#include "platform/settings_store.h"
#include "reliability/files.h"
#include "support/controls.h"
#include "support/list_entries.h"
#include "support/scripted_ui.h"
#include "ui/add_wizard.h"
#include "ui/main_window.h"
#include "ui/reference_list.h"

namespace corvane::testing {

// Every row of every table of the store file, sorted: equal texts mean that nothing was
// written. (The file's bytes alone do not tell: a write-ahead log moves committed pages into
// the file whenever the last connection closes.)
inline std::string StoreContents(const std::string& path) {
  sqlite3* db = nullptr;
  std::vector<std::string> rows;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    std::vector<std::string> tables;
    sqlite3_stmt* query = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_schema WHERE type = 'table'", -1, &query,
                       nullptr);
    while (sqlite3_step(query) == SQLITE_ROW) {
      tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(query, 0)));
    }
    sqlite3_finalize(query);
    for (const std::string& table : tables) {
      sqlite3_prepare_v2(db, ("SELECT * FROM \"" + table + "\"").c_str(), -1, &query, nullptr);
      while (sqlite3_step(query) == SQLITE_ROW) {
        std::string row = table;
        for (int column = 0; column < sqlite3_column_count(query); ++column) {
          const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(query, column));
          row += '|';
          row += text ? text : "<null>";
        }
        rows.push_back(row);
      }
      sqlite3_finalize(query);
    }
  }
  sqlite3_close(db);
  std::sort(rows.begin(), rows.end());
  std::string contents;
  for (const std::string& row : rows) contents += row + '\n';
  return contents;
}

class StoreWindowTest : public ::testing::Test {
 protected:
  void TearDown() override {
    wizard.reset();
    main.reset();
  }

  const std::string& StorePath() const { return path_; }

  // Writes a listed reference with the wizard's nine values straight into the file.
  void SaveReference(const std::string& name, const std::string& path = "/data/phone/~phone.isd") {
    const std::unique_ptr<SettingsStore> store = OpenSqliteSettingsStore(path_);
    ReferenceStore(*store).WriteWizardReference(name, path, "3", "L, F");
  }

  // The store the windows use, opened now (after the file has been prepared).
  void OpenStore() {
    store_ = OpenSqliteSettingsStore(path_);
    references_ = std::make_unique<ReferenceStore>(*store_);
  }

  // The main window as the start-up leaves it, shown and active; the store must list a
  // reference, or the first-run wizard would open.
  void Start() {
    if (!store_) OpenStore();
    services_ = std::make_unique<WindowServices>(
        WindowServices{state, *references_, messages, fileDialogs, keys, programs, isam, ""});
    main = std::make_unique<MainWindow>(*services_);
    main->Load();
    main->show();
    QApplication::setActiveWindow(main.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
  }

  // Another process's view of the file: a store opened afresh on it.
  std::unique_ptr<SettingsStore> Reopened() const { return OpenSqliteSettingsStore(path_); }

  std::vector<std::string> ListEntries() const {
    std::vector<std::string> entries;
    for (const QString& entry : Entries(Control<ReferenceList>(*main, "ExistingABList"))) {
      entries.push_back(FromQt(entry));
    }
    return entries;
  }

  void Click(QPushButton* button) {
    QTest::mouseClick(button, Qt::LeftButton);
    QApplication::processEvents();
  }

  // Replaces the text of edit by typing, as a user would; characters beyond ASCII arrive as
  // the text of a key without a key code, as an input method delivers them.
  static void Type(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    for (const QChar c : text) {
      if (c.unicode() < 0x80) {
        QTest::keyClick(edit, c.toLatin1());
      } else {
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
      }
    }
  }

  AppState state;
  ScriptedMessageBoxes messages;
  ScriptedFileDialogs fileDialogs;
  RecordingKeySender keys;
  ScriptedProgramStarter programs;
  MissingIsamLibrary isam;
  std::unique_ptr<MainWindow> main;
  std::unique_ptr<AddWizard> wizard;

 private:
  TempFolder folder_;
  std::string path_ = folder_.File("settings.sqlite3");
  std::unique_ptr<SettingsStore> store_;
  std::unique_ptr<ReferenceStore> references_;
  std::unique_ptr<WindowServices> services_;
};

}  // namespace corvane::testing
