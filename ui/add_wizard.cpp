#include "ui/add_wizard.h"

#include "ui/main_window.h"

namespace corvane {

AddWizard::AddWizard(MainWindow& main) : QDialog(&main), main_(main) {
  setObjectName(QStringLiteral("AddWizard"));
}

AddWizard::~AddWizard() = default;

void MainWindow::ShowWizard(int16_t) {}

}  // namespace corvane
