// Scenes of the new-reference wizard: every page a user can see, filled in as a user would
// fill it, and the file page as "Define A New Reference" opens it.

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>

#include "screenshot_tour.h"
#include "ui/add_wizard.h"
#include "ui/reference_list.h"

namespace {

using corvane::AddWizard;
using corvane::screens::Find;
using corvane::screens::Stage;

// Opens the wizard the way open() does and runs script on it once it is up, through the
// modal seam; whatever the script leaves open is closed, so a scene never hangs the tour.
void WithWizard(Stage& stage, const std::function<void()>& open,
                const std::function<void(AddWizard&)>& script) {
  bool answered = false;
  stage.Services().modals.OnModal([&](QDialog& modal) {
    auto* wizard = qobject_cast<AddWizard*>(&modal);
    if (!wizard) return;
    answered = true;
    stage.Settle();
    script(*wizard);
  });
  open();
  stage.Services().modals.OnModal({});
  if (!answered) ++stage.failed;
}

void Shoot(Stage& stage, AddWizard& wizard, int page) {
  stage.Settle();
  stage.Save(wizard, QStringLiteral("wizard-page-%1").arg(page));
}

void Next(AddWizard& wizard) { Find<QPushButton>(wizard, "NextButton")->click(); }

// Browse, a description and a field number, from page 5 on to page 9; with shoot, a
// picture of each page once it is filled in.
void FillIn(Stage& stage, AddWizard& wizard, const QString& description, bool shoot) {
  auto shot = [&](int page) {
    if (shoot) Shoot(stage, wizard, page);
  };
  stage.Services().fileDialogs.answers.push_back(QStringLiteral("/home/demo/phonebook/~phone.isd"));
  Find<QPushButton>(wizard, "BrosweTB")->click();
  shot(5);
  Next(wizard);
  QTest::keyClicks(Find<QLineEdit>(wizard, "DisplayName"), description);
  shot(6);
  Next(wizard);
  QTest::keyClicks(Find<QLineEdit>(wizard, "eMailField"), QStringLiteral("3"));
  shot(7);
  Next(wizard);
  shot(8);
  Next(wizard);
}

}  // namespace

// Help: the wizard from its first page, over the demo references, up to its last page
// before Finish would save.
CORVANE_SCENE(wizard_help_walk) {
  corvane::MainWindow& main = stage.Main();
  WithWizard(
      stage, [&main] { main.ShowWizard(-1); },
      [&stage](AddWizard& wizard) {
        for (int page : {0, 1, 4}) {
          Shoot(stage, wizard, page);
          Next(wizard);
        }
        FillIn(stage, wizard, QStringLiteral("Fax numbers of the club"), true);
        Shoot(stage, wizard, 9);
        Find<QPushButton>(wizard, "Command3")->click();
      });
}

// A first run: with no reference listed the last page asks for the service and Finish
// saves.
CORVANE_SCENE(wizard_last_page) {
  corvane::MainWindow& main = stage.Main();
  Find<corvane::ReferenceList>(main, "ExistingABList")->clear();
  WithWizard(
      stage, [&main] { main.ShowWizard(-1); },
      [&stage](AddWizard& wizard) {
        for (int step = 0; step < 3; ++step) Next(wizard);
        FillIn(stage, wizard, QStringLiteral("My Clients"), false);
        Next(wizard);
        Shoot(stage, wizard, 10);
        Next(wizard);
      });
  stage.Settle();
  stage.Save(main, QStringLiteral("wizard-first-run-finished"));
}

// "Define A New Reference" while the preference is "Yes": the file page, with the check box
// that turns the wizard off.
CORVANE_SCENE(wizard_new_reference) {
  corvane::MainWindow& main = stage.Main();
  WithWizard(
      stage, [&main] { main.RunCommand(corvane::kNewCommand); },
      [&stage](AddWizard& wizard) {
        stage.Settle();
        stage.Save(wizard, QStringLiteral("wizard-new-reference"));
        Find<QPushButton>(wizard, "Command3")->click();
      });
}
