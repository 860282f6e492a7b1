#pragma once

// A main window over scripted services, loaded as at start-up and shown, so that a test
// drives the editor and the search features as a user would: typing, clicking, choosing
// from the drop-down lists.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/controls.h"
#include "support/list_entries.h"
#include "support/scripted_ui.h"
#include "ui/categories_window.h"
#include "ui/editor_combo.h"
#include "ui/main_window.h"

namespace corvane::testing {

// Opens the drop-down list of combo and picks the entry with this text, as with the mouse.
inline void Choose(QComboBox* combo, const QString& text) {
  const int row = combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
  ASSERT_GE(row, 0) << text.toStdString();
  combo->setFocus();
  combo->showPopup();
  QAbstractItemView* view = combo->view();
  view->setCurrentIndex(combo->model()->index(row, 0));
  QTest::keyClick(view, Qt::Key_Return);
  QApplication::processEvents();
}

// Replaces the whole text of edit by typing, as a user would.
inline void Type(QLineEdit* edit, const QString& text) {
  edit->setFocus();
  edit->selectAll();
  if (text.isEmpty()) {
    QTest::keyClick(edit, Qt::Key_Delete);
  } else {
    QTest::keyClicks(edit, text);
  }
}

// Ticks or unticks box with a click on its indicator, where a box without caption is hit.
inline void ClickBox(QCheckBox* box) {
  QStyleOptionButton option;
  option.initFrom(box);
  const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
  QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, indicator.center());
}

class EditorTest : public ::testing::Test {
 protected:
  void TearDown() override { main.reset(); }

  // The window as the start-up leaves it; the store must hold a reference, or the first-run
  // wizard would open.
  void Start() {
    main = std::make_unique<MainWindow>(services.Services());
    main->Load();
    ShowAndActivate();
  }
  // The window as the start-up leaves it over an empty store, without the first-run wizard.
  void StartEmpty() {
    services.state.AppTitle = kAppTitle;
    main = std::make_unique<MainWindow>(services.Services());
    services.state.Loading = true;
    main->RecordBaseGeometry();
    main->Search().LoadSearchFields();
    main->Search().LogicNormal();
    services.state.Loading = false;
    ShowAndActivate();
  }
  void ShowAndActivate() {
    main->show();
    QApplication::setActiveWindow(main.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
  }

  // The control that has, or last had, the focus in the main window. The layouts hide and
  // show the window, which offscreen may leave it inactive; this does not depend on that.
  QWidget* Focus() const { return main->focusWidget(); }

  // A user's click on list entry row.
  void ClickEntry(int row) {
    ReferenceList* list = Control<ReferenceList>(*main, "ExistingABList");
    const QRect place = list->rowRect(row);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, place.center());
  }

  void Apply() {
    QTest::mouseClick(Control<QPushButton>(*main, "ApplyNewData"), Qt::LeftButton);
    QApplication::processEvents();
  }

  // Runs answer on the modal window that the next action opens, in place of the user.
  void WhenModal(std::function<void(QWidget*)> answer) {
    services.modals.OnModal([answer](QDialog& modal) { answer(&modal); });
  }

  std::vector<QString> Messages() const {
    std::vector<QString> texts;
    for (const auto& shown : services.messages.shown) texts.push_back(shown.text);
    return texts;
  }
  std::string Stored(const std::string& name, const std::string& key) const {
    return services.references.ReadKey(name, key);
  }
  // Sets one stored value of a reference, or removes the key when value is nothing.
  void Store(const std::string& name, const std::string& key, std::optional<std::string> value) {
    const std::string section = ReferenceStore::SectionFor(name);
    if (value) {
      services.store.Put(section, key, *value);
    } else {
      services.store.DeleteValue(kApplication, section, key);
      services.store.log.pop_back();
    }
  }
  std::vector<QString> ListEntries() const {
    return Entries(Control<ReferenceList>(*main, "ExistingABList"));
  }
  QString ShownEntry() const {
    const auto* list = Control<ReferenceList>(*main, "ExistingABList");
    const QList<int> selected = list->selectedRows();
    return selected.size() == 1 ? list->text(selected.first()) : QString();
  }

  ScriptedWindowServices services;
  std::unique_ptr<MainWindow> main;
};

}  // namespace corvane::testing
