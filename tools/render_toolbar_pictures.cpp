// Draws the toolbar's SVGs at the buttons' size at 100 %, on the background the main window
// draws behind them (the classic style's window colour), as the buttons draw them, into a C++
// source of premultiplied ARGB pixels.
//   render_toolbar_pictures <output.cpp> <width> <height> <resource path>=<file.svg>...

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QString>
#include <QStyle>
#include <QStyleFactory>
#include <QSvgRenderer>
#include <cstdio>
#include <memory>
#include <string>

// Turns SVG files into one generated C++ source: each picture is drawn over the classic window
// colour and written as an array of pixels, and a table then ties each resource path to its size,
// background and array. All text is gathered in memory and the output file is opened last, so a
// bad argument or unreadable SVG leaves an existing output untouched. The exit status is 2 for
// wrong arguments and 1 when the style, a picture or the output fails.
int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: %s <output.cpp> <width> <height> <resource>=<file.svg>...\n",
                 argv[0]);
    return 2;
  }
  // Must be set before QApplication is built, which picks its platform then; offscreen lets the
  // tool run without a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Qt is shown the program name alone and so does not interpret the tool's own arguments.
  // QApplication keeps a reference to this variable, which must live as long as it does.
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  const std::unique_ptr<QStyle> windows(QStyleFactory::create(QStringLiteral("Windows")));
  if (!windows) {
    std::fprintf(stderr, "render_toolbar_pictures: Qt has no Windows style\n");
    return 1;
  }
  const QColor background = windows->standardPalette().color(QPalette::Window);
  // toInt gives 0 for text that is not a number, so the range check below rejects that too.
  const int width = QString::fromLatin1(argv[2]).toInt();
  const int height = QString::fromLatin1(argv[3]).toInt();
  if (width <= 0 || height <= 0 || width > 256 || height > 256) {
    std::fprintf(stderr, "render_toolbar_pictures: bad size %s x %s\n", argv[2], argv[3]);
    return 2;
  }
  char value[32];
  std::snprintf(value, sizeof value, "0x%08x", background.rgba());
  // Copied because the buffer is used again for each pixel.
  const std::string backgroundText = value;
  std::string pictures;
  std::string source =
      "// Made by render_toolbar_pictures from the toolbar's SVGs; not to be edited.\n"
      "#include <cstdint>\n\n#include \"ui/toolbar_pictures.h\"\n\n"
      "namespace corvane {\nnamespace {\n";
  for (int i = 4; i < argc; ++i) {
    const QString argument = QString::fromLocal8Bit(argv[i]);
    const qsizetype equals = argument.indexOf(u'=');
    // Rejects both a missing sign (-1) and an empty resource path (0). The first sign splits the
    // argument, so the file's path may itself contain one.
    if (equals <= 0) {
      std::fprintf(stderr, "render_toolbar_pictures: %s is not <resource>=<file.svg>\n", argv[i]);
      return 2;
    }
    QSvgRenderer renderer(argument.mid(equals + 1));
    if (!renderer.isValid()) {
      std::fprintf(stderr, "render_toolbar_pictures: %s is not a readable SVG\n", argv[i]);
      return 1;
    }
    // As the button draws itself over the window's background.
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // An opaque ground: the SVG's transparent and antialiased parts are blended into it here and
    // not when the program runs.
    image.fill(background);
    {
      // The inner block ends the painter before the pixels are read.
      QPainter painter(&image);
      painter.setRenderHint(QPainter::Antialiasing);
      renderer.render(&painter, QRectF(0, 0, width, height));
    }
    // Numbered from the first picture argument, so argv[4] becomes kPixels0; a resource path would
    // not do as a C++ name.
    const std::string name = "kPixels" + std::to_string(i - 4);
    source += "constexpr std::uint32_t " + name + "[] = {";
    for (int y = 0; y < height; ++y) {
      const auto* line = reinterpret_cast<const quint32*>(image.constScanLine(y));
      for (int x = 0; x < width; ++x) {
        const int at = y * width + x;
        // Breaks after eight values counted over the whole picture, not per row: at width 20 the
        // second row starts at 20, and 20 % 8 is 4, so it continues the current line.
        const char* before = at == 0 ? "\n    " : (at % 8) ? ", " : ",\n    ";
        std::snprintf(value, sizeof value, "%s0x%08x", before, line[x]);
        source += value;
      }
    }
    source += "};\n";
    pictures += "    {\"" + argument.left(equals).toStdString() + "\", " + std::to_string(width) +
                ", " + std::to_string(height) + ", " + backgroundText + ", " + name + "},\n";
  }
  // The table follows the arrays because its rows name them.
  source += "constexpr DrawnToolbarPicture kPictures[] = {\n" + pictures +
            "};\n\n}  // namespace\n\n"
            "std::span<const DrawnToolbarPicture> DrawnToolbarPictures() { return kPictures; }\n\n"
            "}  // namespace corvane\n";
  QFile out(QString::fromLocal8Bit(argv[1]));
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      out.write(source.data(), static_cast<qint64>(source.size())) !=
          static_cast<qint64>(source.size())) {
    std::fprintf(stderr, "render_toolbar_pictures: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
