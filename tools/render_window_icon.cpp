// Draws the window icon's SVG at the sizes the main window offers the window system, as the
// icon would draw it at start, into a C++ source of premultiplied ARGB pixels: the program
// hands those over instead of reading and drawing the SVG before its window first shows.
//   render_window_icon <icon.svg> <output.cpp> <size>...

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QSvgRenderer>
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s <icon.svg> <output.cpp> <size>...\n", argv[0]);
    return 2;
  }
  QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
  if (!renderer.isValid()) {
    std::fprintf(stderr, "render_window_icon: %s is not a readable SVG\n", argv[1]);
    return 1;
  }
  std::string pictures;
  std::string source =
      "// Made by render_window_icon from the window icon's SVG; not to be edited.\n"
      "#include <cstdint>\n\n#include \"ui/icons/window_icon_pixels.h\"\n\n"
      "namespace corvane {\nnamespace {\n";
  for (int i = 3; i < argc; ++i) {
    bool ok = false;
    const int size = QString::fromLatin1(argv[i]).toInt(&ok);
    if (!ok || size <= 0 || size > 256) {
      std::fprintf(stderr, "render_window_icon: bad size %s\n", argv[i]);
      return 2;
    }
    // As the picture icon draws itself into a pixmap: transparent, antialiased, filled.
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
      QPainter painter(&image);
      painter.setRenderHint(QPainter::Antialiasing);
      renderer.render(&painter, QRectF(0, 0, size, size));
    }
    const std::string name = "kPixels" + std::to_string(size);
    source += "constexpr std::uint32_t " + name + "[] = {";
    char value[32];
    for (int y = 0; y < size; ++y) {
      const auto* line = reinterpret_cast<const quint32*>(image.constScanLine(y));
      for (int x = 0; x < size; ++x) {
        std::snprintf(value, sizeof value, "%s0x%08x", (x % 8) ? ", " : ",\n    ", line[x]);
        source += (y == 0 && x == 0) ? value + 1 : value;
      }
    }
    source += "};\n";
    pictures += "    {" + std::to_string(size) + ", " + name + "},\n";
  }
  source += "constexpr PrerenderedPicture kPictures[] = {\n" + pictures +
            "};\n\n}  // namespace\n\n"
            "std::span<const PrerenderedPicture> WindowIconPixels() { return kPictures; }\n\n"
            "}  // namespace corvane\n";
  QFile out(QString::fromLocal8Bit(argv[2]));
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      out.write(source.data(), static_cast<qint64>(source.size())) !=
          static_cast<qint64>(source.size())) {
    std::fprintf(stderr, "render_window_icon: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
