#pragma once

// A main window over scripted services and a wizard opened on it, shown but not run
// modally, so a test clicks through it as a user would and looks at it between clicks.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "support/controls.h"
#include "support/scripted_ui.h"
#include "ui/add_wizard.h"
#include "ui/main_window.h"
#include "ui/reference_list.h"

namespace corvane::testing {

class WizardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    services.state.AppTitle = kAppTitle;
    main = std::make_unique<MainWindow>(services.Services());
  }
  void TearDown() override {
    wizard.reset();
    main.reset();
  }

  // A reference in the store and in the main window's list, as the load would list it.
  void ListReference(const std::string& name) {
    services.AddReference(name);
    Control<ReferenceList>(*main, "ExistingABList")->Names().Append(QString::fromStdString(name));
  }

  AddWizard& Open(int16_t startPage) {
    services.state.WizardPage = startPage;
    wizard = main->CreateWizard();
    wizard->show();
    QApplication::setActiveWindow(wizard.get());
    EXPECT_TRUE(QTest::qWaitForWindowActive(wizard.get()));
    return *wizard;
  }

  void Next() { QTest::mouseClick(Control<QPushButton>(*wizard, "NextButton"), Qt::LeftButton); }
  void Back() { QTest::mouseClick(Control<QPushButton>(*wizard, "BackButton"), Qt::LeftButton); }
  void Cancel() { QTest::mouseClick(Control<QPushButton>(*wizard, "Command3"), Qt::LeftButton); }

  // The page whose frame is on show; -1 when none or more than one is.
  int ShownPage() const {
    int shown = -1;
    for (int page = 0; page < 11; ++page) {
      if (!Control<QGroupBox>(*wizard, "Frame", page)->isVisible()) continue;
      if (shown != -1) return -1;
      shown = page;
    }
    return shown;
  }

  // From page 5 on to page 8 with the given values, the path chosen through Browse; stops
  // on the page that refuses a value.
  void FillIn(const QString& path, const QString& description, const QString& field) {
    services.fileDialogs.answers.push_back(path);
    QTest::mouseClick(Control<QPushButton>(*wizard, "BrosweTB"), Qt::LeftButton);
    Next();
    if (ShownPage() != 6) return;
    QTest::keyClicks(Control<QLineEdit>(*wizard, "DisplayName"), description);
    Next();
    if (ShownPage() != 7) return;
    QTest::keyClicks(Control<QLineEdit>(*wizard, "eMailField"), field);
    Next();
  }
  // From page 0 to page 9.
  void WalkToPage9(const QString& description = QStringLiteral("Clients"),
                   const QString& field = QStringLiteral("3")) {
    while (ShownPage() != 5 && ShownPage() != -1) Next();
    FillIn(QStringLiteral("/data/phone/~phone.isd"), description, field);
    Next();
  }

  std::vector<std::string> PreferenceWrites() const {
    std::vector<std::string> values;
    for (const auto& call : services.store.log) {
      if (call.section == "Main" && call.key == "Corvane Wizard") values.push_back(call.value);
    }
    return values;
  }
  std::string Stored(const std::string& name, const std::string& key) const {
    return services.references.ReadKey(name, key);
  }

  ScriptedWindowServices services;
  std::unique_ptr<MainWindow> main;
  std::unique_ptr<AddWizard> wizard;
};

}  // namespace corvane::testing
