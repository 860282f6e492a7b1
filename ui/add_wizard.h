#pragma once

// The eleven-page wizard that walks a user through creating one reference; it also serves
// as the program's help.

#include <QDialog>

namespace corvane {

class MainWindow;

class AddWizard : public QDialog {
  Q_OBJECT

 public:
  // The opener sets WizardPage to -1 or 5 first; exec() shows the wizard modally.
  explicit AddWizard(MainWindow& main);
  ~AddWizard() override;

 private:
  MainWindow& main_;
};

}  // namespace corvane
