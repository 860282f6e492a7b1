#pragma once

// The Categories window: 24 check boxes named after the phonebook's categories, the choice
// between every and any match, and Apply. Created afresh for every opening; its creation
// clears CategoryFlags, so closing it without Apply hands back no category at all.

#include <QDialog>
#include <array>
#include <string>

#include "criteria/search_criteria.h"

class QCheckBox;
class QGroupBox;
class QPushButton;
class QRadioButton;

namespace corvane {

struct AppState;

class Categories : public QDialog {
  Q_OBJECT

 public:
  // owner is the window it belongs to, whose icon it shows.
  Categories(QWidget& owner, AppState& state);
  ~Categories() override;

  // The captions of the boxes, from the phonebook's names file (Windows-1252), in index order.
  void NameCategories(const std::array<std::string, kCategoryCount>& names);

  // ApplyButton: CategoryFlags from the boxes, the match logic to the search features, then
  // the window closes.
  void CategoryApply();

 signals:
  // The chosen match logic ("All Matches", "Any Match"), for the search features' Logic.
  void matchLogicChosen(const QString& text);

 protected:
  // Apply and the title bar's close box are the only ways out: Escape would throw the
  // ticks away.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void CreateControls();
  void Load();

  QGroupBox* Frame1 = nullptr;
  std::array<QCheckBox*, kCategoryCount> Category{};
  QRadioButton* ANDLogic = nullptr;
  QRadioButton* ORLogic = nullptr;
  QPushButton* ApplyButton = nullptr;

  QWidget& owner_;
  AppState& state_;
};

}  // namespace corvane
