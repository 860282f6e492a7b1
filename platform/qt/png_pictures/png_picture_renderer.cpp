#include <QSvgRenderer>

namespace {

QString RenderedPicture(const QString& picture) {
  if (picture.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive))
    return picture.chopped(4) + QStringLiteral(".png");
  return picture;
}

}  // namespace

QSvgRenderer::QSvgRenderer(const QString& picture) : image_(RenderedPicture(picture)) {}

void QSvgRenderer::render(QPainter* painter) { render(painter, QRectF(painter->viewport())); }

void QSvgRenderer::render(QPainter* painter, const QRectF& bounds) {
  if (image_.isNull() || bounds.isEmpty()) return;
  // Scaled down once to the device pixels it covers: smoother than letting the painter
  // sample the large picture.
  const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
  const QSize pixels = (bounds.size() * ratio).toSize();
  if (pixels.isEmpty()) return;
  QImage scaled = image_.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  scaled.setDevicePixelRatio(ratio);
  painter->drawImage(bounds.topLeft(), scaled);
}
