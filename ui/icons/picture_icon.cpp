#include "ui/icons/picture_icon.h"

#include <QApplication>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>
#include <memory>

namespace corvane {

namespace {

class PictureIconEngine final : public QIconEngine {
 public:
  PictureIconEngine(QString picture, std::span<const PrerenderedPicture> prerendered)
      : picture_(std::move(picture)), prerendered_(prerendered) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override {
    if (!renderer_) renderer_ = std::make_shared<QSvgRenderer>(picture_);
    if (!renderer_->isValid()) return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    renderer_->render(painter, QRectF(rect));
    painter->restore();
  }

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    QPixmap drawn = Prerendered(size);
    if (drawn.isNull()) {
      drawn = QPixmap(size);
      drawn.fill(Qt::transparent);
      QPainter painter(&drawn);
      paint(&painter, QRect(QPoint(0, 0), size), mode, state);
    }
    // The disabled and selected looks are the style's, as for any other icon.
    if (mode != QIcon::Normal) {
      QStyleOption option;
      if (QStyle* style = QApplication::style())
        drawn = style->generatedIconPixmap(mode, drawn, &option);
    }
    return drawn;
  }

  // Drawn at the screen's own resolution, so the icon stays sharp at any scale.
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                       qreal scale) override {
    QPixmap drawn = pixmap(size * scale, mode, state);
    drawn.setDevicePixelRatio(scale);
    return drawn;
  }

  QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }

  // The sizes a caller that takes every size is given, as a window icon on X11 is: those of
  // title bars, task bars and window switchers. Without them such a caller draws the picture
  // at sizes up to 128 pixels before the window is first on the screen.
  QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
    return {QSize(16, 16), QSize(24, 24), QSize(32, 32), QSize(48, 48), QSize(64, 64)};
  }

  QString key() const override { return QStringLiteral("corvane-picture"); }

  // Copies share the parsed picture.
  QIconEngine* clone() const override { return new PictureIconEngine(*this); }

 private:
  QPixmap Prerendered(const QSize& size) const {
    for (const PrerenderedPicture& picture : prerendered_) {
      if (size.width() != picture.size || size.height() != picture.size) continue;
      const QImage pixels(reinterpret_cast<const uchar*>(picture.pixels), picture.size,
                          picture.size, QImage::Format_ARGB32_Premultiplied);
      return QPixmap::fromImage(pixels);
    }
    return {};
  }

  QString picture_;
  std::span<const PrerenderedPicture> prerendered_;
  std::shared_ptr<QSvgRenderer> renderer_;
};

}  // namespace

QIcon PictureIcon(const QString& picture, std::span<const PrerenderedPicture> prerendered) {
  return QIcon(new PictureIconEngine(picture, prerendered));
}

}  // namespace corvane
