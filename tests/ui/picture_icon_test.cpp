// The window icon: drawn beforehand at the sizes the window offers, and exactly as its SVG
// draws itself at each of them.

#include "ui/icons/picture_icon.h"

#include <gtest/gtest.h>

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QSize>

#include "ui/icons/window_icon_pixels.h"

namespace corvane::testing {
namespace {

const QString kWindowIcon = QStringLiteral(":/corvane/app/corvane.svg");

TEST(WindowIconTest, EveryOfferedSizeIsDrawnBeforehandAsTheSvgDrawsIt) {
#ifdef _WIN32
  GTEST_SKIP() << "the Windows build draws its window icon from the picture";
#endif
  const QIcon prerendered = PictureIcon(kWindowIcon, WindowIconPixels());
  const QIcon drawn = PictureIcon(kWindowIcon);
  const QList<QSize> sizes = prerendered.availableSizes();
  ASSERT_FALSE(sizes.isEmpty());
  for (const QSize& size : sizes) {
    SCOPED_TRACE(size.width());
    bool found = false;
    for (const PrerenderedPicture& picture : WindowIconPixels())
      found = found || QSize(picture.size, picture.size) == size;
    EXPECT_TRUE(found) << "the first show would draw the SVG at this size";
    const QImage expected = drawn.pixmap(size).toImage();
    ASSERT_FALSE(expected.isNull());
    EXPECT_EQ(prerendered.pixmap(size).toImage(), expected);
    EXPECT_EQ(prerendered.pixmap(size, QIcon::Disabled).toImage(),
              drawn.pixmap(size, QIcon::Disabled).toImage());
  }
  // Any other size is drawn from the SVG.
  EXPECT_EQ(prerendered.pixmap(QSize(20, 20)).toImage(), drawn.pixmap(QSize(20, 20)).toImage());
}

}  // namespace
}  // namespace corvane::testing
