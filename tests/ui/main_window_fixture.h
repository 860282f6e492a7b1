#pragma once

// The main window over scripted services, with the classic look it is designed for, and a
// watcher that answers modal windows (the wizard) from inside their own event loop.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/scripted_ui.h"
#include "ui/add_wizard.h"
#include "ui/main_window.h"
#include "ui/twips.h"

namespace corvane::testing {

// Runs a script on every modal window that opens while it is armed; a modal window that no
// script closes is closed, so a faulty path fails its test instead of hanging it.
class ModalWatcher {
 public:
  using Script = std::function<void(QWidget&)>;
  ModalWatcher() {
    QObject::connect(&poll_, &QTimer::timeout, [this] { Poll(); });
    poll_.start(10);
  }
  void OnModal(Script script) { script_ = std::move(script); }
  int opened = 0;
  std::vector<QString> names;

 private:
  void Poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible() || modal == seen_) return;
    seen_ = modal;
    ++opened;
    names.push_back(modal->objectName());
    if (script_) script_(*modal);
    if (modal->isVisible()) {
      if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->done(QDialog::Rejected);
    }
    seen_ = nullptr;
  }
  QTimer poll_;
  Script script_;
  QWidget* seen_ = nullptr;
};

// The wizard page on show, -1 when none is.
inline int ShownPage(const AddWizard& wizard) {
  for (int page = 0; page < int(wizard.Frame.size()); ++page) {
    if (wizard.Frame[page] && wizard.Frame[page]->isVisible()) return page;
  }
  return -1;
}

class MainWindowTest : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
    static bool styled = false;
    if (!styled) ApplyClassicLook(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    styled = true;
  }
  void TearDown() override { window.reset(); }

  void Store(std::initializer_list<const char*> names) {
    for (const char* name : names)
      services.AddReference(name, std::string("/data/") + name + "/~phone.isd");
  }

  MainWindow& Create() {
    window = std::make_unique<MainWindow>(services.Services());
    return *window;
  }
  // Loaded and shown as the program starts; nothing modal is expected on the way.
  MainWindow& Start() {
    Create();
    window->Load();
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QApplication::setActiveWindow(window.get());
    QTest::qWait(1);
    return *window;
  }

  AppState& State() { return services.state; }
  QAbstractButton* Button(int index) { return window->toolbutton.at(index); }
  std::vector<QString> ListEntries() const {
    std::vector<QString> entries;
    for (int row = 0; row < window->ExistingABList->count(); ++row) {
      entries.push_back(window->ExistingABList->item(row)->text());
    }
    return entries;
  }
  int SelectedRow() const {
    const auto selected = window->ExistingABList->selectedItems();
    return selected.isEmpty() ? -1 : window->ExistingABList->row(selected.first());
  }
  int WindowHeight() const { return window->height(); }
  int FrameHeight() const { return window->Frame2->height(); }

  // The size a user's drag of the border would give: a resize the program did not make.
  void UserResize(int width, int height) {
    window->resize(width, height);
    QTest::qWait(1);
  }

  ScriptedWindowServices services;
  ModalWatcher modals;
  std::unique_ptr<MainWindow> window;
};

}  // namespace corvane::testing
