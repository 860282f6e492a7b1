#include "ui/toolbar_button.h"

#include <QMouseEvent>
#include <QPainter>
#include <QSvgRenderer>

namespace corvane {

ToolbarButton::ToolbarButton(const QString& picture, QWidget* parent)
    : QAbstractButton(parent), picture_(std::make_unique<QSvgRenderer>(picture)) {
  setFocusPolicy(Qt::NoFocus);
  setCursor(Qt::ArrowCursor);
}

ToolbarButton::~ToolbarButton() = default;

QSize ToolbarButton::sizeHint() const { return QSize(24, 22); }

void ToolbarButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Drawn as vectors at the painter's own resolution, so the picture stays sharp on any
  // device pixel ratio.
  if (picture_->isValid()) picture_->render(&painter, QRectF(rect()));
  if (pressedLook_) {
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(palette().color(QPalette::WindowText), 0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
  }
}

void ToolbarButton::mousePressEvent(QMouseEvent* event) {
  pressedLook_ = true;
  update();
  if (event->button() == Qt::LeftButton) {
    QAbstractButton::mousePressEvent(event);
  } else {
    // The other buttons show the pressed look too but never click; accepting keeps the
    // press from reaching the toolbar behind.
    event->accept();
  }
}

void ToolbarButton::mouseReleaseEvent(QMouseEvent* event) {
  pressedLook_ = false;
  repaint();
  if (event->button() == Qt::LeftButton) {
    QAbstractButton::mouseReleaseEvent(event);
  } else {
    event->accept();
  }
}

}  // namespace corvane
