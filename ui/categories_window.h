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

// What the Categories window needs of the window that opens it (the main window).
class CategoriesHost {
 public:
  // The window it belongs to, whose icon it shows.
  virtual QWidget& HostWindow() = 0;
  virtual AppState& State() = 0;
  // Shows the chosen match logic ("All Matches", "Any Match") in the search features.
  virtual void ShowMatchLogic(const QString& text) = 0;

 protected:
  ~CategoriesHost() = default;
};

class Categories : public QDialog {
  Q_OBJECT

 public:
  explicit Categories(CategoriesHost& host);
  ~Categories() override;

  // The captions of the boxes, from the phonebook's names file (Windows-1252), in index order.
  void NameCategories(const std::array<std::string, kCategoryCount>& names);

  // ApplyButton: CategoryFlags from the boxes, the match logic into the host's Logic, then
  // the window closes.
  void CategoryApply();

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

  CategoriesHost& host_;
};

}  // namespace corvane
