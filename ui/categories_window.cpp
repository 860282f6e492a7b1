#include "ui/categories_window.h"

#include "ui/main_window.h"

namespace corvane {

Categories::Categories(MainWindow& main) : QDialog(&main), main_(main) {
  setObjectName(QStringLiteral("Categories"));
}

Categories::~Categories() = default;

}  // namespace corvane
