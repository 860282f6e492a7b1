#include "ui/look.h"

#include <QStyleFactory>

namespace corvane {

void ApplyClassicLook(QApplication& app) {
  // The File menu belongs to the window, whose heights count it in: a desktop's global menu
  // bar must not take it out.
  QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
  if (QStyle* windows = QStyleFactory::create(QStringLiteral("Windows"))) {
    auto* style = new ClassicStyle(windows);
    app.setStyle(style);
    app.setPalette(style->standardPalette());
  }
  app.setFont(ClassicFont(QStringLiteral("Liberation Sans"), 8));
}

}  // namespace corvane
