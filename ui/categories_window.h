#pragma once

// The Categories window: 24 check boxes named after the phonebook's categories, the choice
// between every and any match, and Apply. Created afresh for every opening; its creation
// clears CategoryFlags, so closing it without Apply hands back no category at all.

#include <QDialog>
#include <array>

#include "criteria/search_criteria.h"

class QCheckBox;
class QGroupBox;
class QPushButton;
class QRadioButton;

namespace corvane {

class MainWindow;

class Categories : public QDialog {
  Q_OBJECT

 public:
  explicit Categories(MainWindow& main);
  ~Categories() override;

  // ApplyButton: CategoryFlags from the boxes, the match logic into the main window's Logic,
  // then the window closes.
  void CategoryApply();

  QGroupBox* Frame1 = nullptr;
  std::array<QCheckBox*, kCategoryCount> Category{};
  QRadioButton* ANDLogic = nullptr;
  QRadioButton* ORLogic = nullptr;
  QPushButton* ApplyButton = nullptr;

 private:
  void CreateControls();
  void Load();

  MainWindow& main_;
};

}  // namespace corvane
