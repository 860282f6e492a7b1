#include "ui/toolbar_button.h"

#include <QBrush>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QSvgRenderer>

#include "ui/toolbar_pictures.h"

namespace corvane {

namespace {

const DrawnToolbarPicture* DrawnBeforehand(const QString& picture) {
  for (const DrawnToolbarPicture& drawn : DrawnToolbarPictures()) {
    if (picture == QLatin1String(drawn.picture)) return &drawn;
  }
  return nullptr;
}

// What the window draws behind a widget that draws no background of its own: the brush of
// the nearest ancestor that fills its background.
QBrush BackgroundBehind(const QWidget* widget) {
  for (const QWidget* below = widget->parentWidget(); below; below = below->parentWidget()) {
    if (below->autoFillBackground() || below->isWindow())
      return below->palette().brush(below->backgroundRole());
  }
  return {};
}

}  // namespace

ToolbarButton::ToolbarButton(const QString& picture, QWidget* parent)
    : QAbstractButton(parent), picture_(picture), drawn_(DrawnBeforehand(picture)) {
  setFocusPolicy(Qt::NoFocus);
  setCursor(Qt::ArrowCursor);
}

ToolbarButton::~ToolbarButton() = default;

QSize ToolbarButton::sizeHint() const { return QSize(24, 22); }

bool ToolbarButton::DrawsBeforehandPicture(const QPainter& painter) const {
  if (!drawn_ || size() != QSize(drawn_->width, drawn_->height)) return false;
  if (painter.device()->devicePixelRatio() != 1 || painter.transform().isScaling()) return false;
  const QBrush background = BackgroundBehind(this);
  return background.style() == Qt::SolidPattern && background.color().rgba() == drawn_->background;
}

void ToolbarButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (DrawsBeforehandPicture(painter)) {
    // The same pixels the SVG gives on this background.
    painter.drawImage(0, 0,
                      QImage(reinterpret_cast<const uchar*>(drawn_->pixels), drawn_->width,
                             drawn_->height, QImage::Format_ARGB32_Premultiplied));
  } else {
    // Drawn as vectors at the painter's own resolution, so the picture stays sharp on any
    // device pixel ratio.
    if (!renderer_) renderer_ = std::make_unique<QSvgRenderer>(picture_);
    painter.setRenderHint(QPainter::Antialiasing);
    if (renderer_->isValid()) renderer_->render(&painter, QRectF(rect()));
  }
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
