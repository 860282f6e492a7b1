// Renders an SVG picture into a PNG for builds whose Qt has no Svg module (Windows): the
// picture is drawn at a multiple of its own size, so it stays sharp when drawn smaller.
//   render_picture <picture.svg> <out.png> <scale>

#include <QImage>
#include <QPainter>
#include <QString>
#include <QSvgRenderer>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s <picture.svg> <out.png> <scale>\n", argv[0]);
    return 2;
  }
  QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
  if (!renderer.isValid()) {
    std::fprintf(stderr, "render_picture: %s is not a readable SVG\n", argv[1]);
    return 1;
  }
  bool ok = false;
  const int scale = QString::fromLatin1(argv[3]).toInt(&ok);
  if (!ok || scale <= 0 || scale > 16) {
    std::fprintf(stderr, "render_picture: bad scale %s\n", argv[3]);
    return 2;
  }
  const QSize size = renderer.defaultSize() * scale;
  if (size.isEmpty() || size.width() > 8192 || size.height() > 8192) {
    std::fprintf(stderr, "render_picture: %s has no usable size\n", argv[1]);
    return 1;
  }
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
  }
  if (!image.convertToFormat(QImage::Format_ARGB32).save(QString::fromLocal8Bit(argv[2]), "PNG")) {
    std::fprintf(stderr, "render_picture: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
