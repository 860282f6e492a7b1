// Scenes of the reference editor and the search features: the Editing and Advanced layouts
// with filled fields, a reference typed into the panel, the overlay list and the Categories
// window, both over a phonebook built from the sample in tools/sample.

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "isam/phonebook_builder.h"
#include "screenshot_tour.h"
#include "support/list_entries.h"
#include "ui/categories_window.h"

namespace {

using corvane::MainWindow;
using corvane::screens::Find;
using corvane::screens::Stage;

// The sample phonebook, built afresh in a folder that lives as long as the scene.
struct SamplePhonebook {
  QTemporaryDir folder;
  std::string path;
  bool built = false;

  SamplePhonebook() {
    const std::string sample = std::string(CORVANE_SOURCE_DIR) + "/tools/sample/";
    std::string error;
    built = folder.isValid() &&
            vbis4032::BuildPhonebookFolder(sample + "phonebook.csv", sample + "categories.txt",
                                           folder.path().toStdString(), error);
    if (!built) std::fprintf(stderr, "screens_editor: no sample phonebook: %s\n", error.c_str());
    path = QDir(folder.path()).filePath(QStringLiteral("~phone.isd")).toStdString();
  }
};

constexpr char kSampleReference[] = "Address book of the club";

// A reference on the sample phonebook, listed after the demo references, and the real ISAM
// library; both must be in place before the stage's window is created.
void UseSamplePhonebook(Stage& stage, const SamplePhonebook& phonebook,
                        std::unique_ptr<corvane::IsamLibrary>& isam) {
  stage.Services().AddReference(kSampleReference, phonebook.path, "1", "F L");
  isam = corvane::LoadIsamLibrary();
  stage.Services().isam = isam.get();
}

// Selects the reference on the sample phonebook, wherever the store lists it.
void SelectSampleReference(Stage& stage, MainWindow& main) {
  const int found = corvane::testing::RowOf(Find<corvane::ReferenceList>(main, "ExistingABList"),
                                            QString::fromLatin1(kSampleReference));
  if (found < 0) {
    std::fprintf(stderr, "screens_editor: the sample reference is not listed\n");
    ++stage.failed;
    return;
  }
  main.References().SelectListEntry(found);
}

void Choose(Stage& stage, QComboBox* combo, const QString& text) {
  const int row = combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
  if (row < 0) {
    ++stage.failed;
    return;
  }
  combo->setFocus();
  combo->showPopup();
  combo->view()->setCurrentIndex(combo->model()->index(row, 0));
  QTest::keyClick(combo->view(), Qt::Key_Return);
  stage.Settle();
}

}  // namespace

CORVANE_SCENE(editor_editing) {
  MainWindow& main = stage.Main();
  main.References().SelectListEntry(1);
  main.RunCommand(corvane::kModifyCommand);
  stage.Save(main, QStringLiteral("editor-editing"));
}

CORVANE_SCENE(editor_advanced) {
  MainWindow& main = stage.Main();
  main.References().SelectListEntry(2);
  main.RunCommand(corvane::kAdvancedCommand);
  stage.Save(main, QStringLiteral("editor-advanced"));
}

// "Define A New Reference" with the wizard turned off: the panel waits for a description.
CORVANE_SCENE(editor_new_reference) {
  stage.Services().store.Put("Main", "Corvane Wizard", "No");
  MainWindow& main = stage.Main();
  main.RunCommand(corvane::kAdvancedCommand);
  stage.Services().fileDialogs.answers.push_back(
      QStringLiteral("/home/ann/phonebooks/club/~phone.isd"));
  main.RunCommand(corvane::kNewCommand);
  stage.Save(main, QStringLiteral("editor-new-reference"));
}

// A range filter being typed: the upper value under the lower one.
CORVANE_SCENE(editor_between_filter) {
  MainWindow& main = stage.Main();
  main.References().SelectListEntry(0);
  main.RunCommand(corvane::kAdvancedCommand);
  Choose(stage, Find<QComboBox>(main, "SearchField"), QStringLiteral("pCity"));
  Choose(stage, Find<QComboBox>(main, "Logic"), QStringLiteral("Between"));
  QTest::keyClicks(Find<QLineEdit>(main, "SearchValue"), QStringLiteral("Berlin"));
  QTest::keyClicks(Find<QLineEdit>(main, "SearchValueTwo"), QStringLiteral("Hamburg"));
  stage.Save(main, QStringLiteral("editor-between-filter"));
}

CORVANE_SCENE(search_overlay_list) {
  SamplePhonebook phonebook;
  std::unique_ptr<corvane::IsamLibrary> isam;
  UseSamplePhonebook(stage, phonebook, isam);
  MainWindow& main = stage.Main();
  SelectSampleReference(stage, main);
  main.RunCommand(corvane::kAdvancedCommand);
  Choose(stage, Find<QComboBox>(main, "SearchField"), QStringLiteral("Overlay"));
  stage.Save(main, QStringLiteral("search-overlay-prompt"));
  Find<QComboBox>(main, "OverlayList")->showPopup();
  stage.Settle();
  // The drop-down is a window of its own; it is saved beside the main window.
  if (QWidget* popup = Find<QComboBox>(main, "OverlayList")->view()->window();
      popup && popup != &main) {
    stage.Save(*popup, QStringLiteral("search-overlay-values"));
  }
  Find<QComboBox>(main, "OverlayList")->hidePopup();
}

CORVANE_SCENE(categories_window) {
  SamplePhonebook phonebook;
  std::unique_ptr<corvane::IsamLibrary> isam;
  UseSamplePhonebook(stage, phonebook, isam);
  MainWindow& main = stage.Main();
  SelectSampleReference(stage, main);
  main.RunCommand(corvane::kAdvancedCommand);

  bool answered = false;
  stage.Services().modals.OnModal([&stage, &answered](QDialog& modal) {
    auto* window = qobject_cast<corvane::Categories*>(&modal);
    if (!window) return;
    answered = true;
    Find<QCheckBox>(*window, "Category", 1)->setChecked(true);
    Find<QCheckBox>(*window, "Category", 2)->setChecked(true);
    Find<QRadioButton>(*window, "ORLogic")->setChecked(true);
    stage.Save(*window, QStringLiteral("categories-window"));
    Find<QPushButton>(*window, "ApplyButton")->click();
  });
  Choose(stage, Find<QComboBox>(main, "SearchField"), QStringLiteral("Category"));
  stage.Services().modals.OnModal({});
  if (!answered) ++stage.failed;
  stage.Save(main, QStringLiteral("categories-applied"));
}
