#pragma once

// The main window over scripted services, with the classic look it is designed for; its
// modal windows (the wizard) are answered through the services' modal seam.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/controls.h"
#include "support/list_entries.h"
#include "support/scripted_ui.h"
#include "ui/add_wizard.h"
#include "ui/look.h"
#include "ui/main_window.h"
#include "ui/twips.h"

namespace corvane::testing {

// The wizard page on show, -1 when none is.
inline int ShownPage(const AddWizard& wizard) {
  for (int page = 0; page < wizard.Pages(); ++page) {
    if (Control<QGroupBox>(wizard, "Frame", page)->isVisible()) return page;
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
  LayoutState& Layout() { return window->Layout(); }
  QAbstractButton* Button(int index) {
    return Control<QAbstractButton>(*window, "toolbutton", index);
  }
  std::vector<QString> ListEntries() const {
    return Entries(Control<ReferenceList>(*window, "ExistingABList"));
  }
  int SelectedRow() const {
    const QList<int> selected = Control<ReferenceList>(*window, "ExistingABList")->selectedRows();
    return selected.isEmpty() ? -1 : selected.first();
  }
  // The window's height as the layouts reckon it: the form area below the menu bar and the
  // classic non-client height (title bar, two borders and menu bar: 46 px at 96 dpi), however
  // high Qt's own menu bar is.
  static constexpr int kNonClientPixels = 46;
  int FormHeight() const { return Control<QWidget>(*window, "Client")->height(); }
  int WindowHeight() const { return FormHeight() + kNonClientPixels; }
  int FrameHeight() const { return Control<QGroupBox>(*window, "Frame2")->height(); }

  // The size a user's drag of the border would give, height as WindowHeight counts it: a
  // resize the program did not make.
  void UserResize(int width, int height) {
    window->resize(width, height - kNonClientPixels + window->height() - FormHeight());
    QTest::qWait(1);
  }

  ScriptedWindowServices services;
  ScriptedModals& modals = services.modals;
  std::unique_ptr<MainWindow> window;
};

}  // namespace corvane::testing
