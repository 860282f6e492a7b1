// The toolbar's picture buttons and home-made tooltip, and the window's look.

#include <QAbstractButton>
#include <QFontInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QStyleFactory>
#include <QSvgRenderer>
#include <cmath>
#include <memory>

#include "main_window_fixture.h"
#include "ui/look.h"
#include "ui/toolbar_button.h"

namespace corvane::testing {
namespace {

// Each button's left inside the toolbar, in twips, as laid out.
struct ButtonCase {
  // The number Button() takes, not the position in the row: the leftmost button is 9 and the
  // rightmost is 2. The same number appears in the object name, as in toolbutton(9), and in the
  // tag of ToolTip1 while that button is the remembered one.
  int index;
  // Feeds the expected tip position; Advanced Filtering, for example, gives 30 + 1200 + 500 = 1730
  // twips.
  double left;
  const char* tag;
  const char* picture;
};
// Rows run from left to right on the toolbar, so the indices are not in ascending order.
constexpr ButtonCase kButtons[] = {
    {9, 8, "Define A New Reference", ":/corvane/toolbar/new_reference.svg"},
    {0, 390, "Modify Selected Reference", ":/corvane/toolbar/modify_reference.svg"},
    {1, 800, "Delete Selected Reference", ":/corvane/toolbar/delete_reference.svg"},
    {3, 1200, "Advanced Filtering", ":/corvane/toolbar/advanced_filtering.svg"},
    {10, 1620, "Help", ":/corvane/toolbar/help.svg"},
    {2, 2040, "Close", ":/corvane/toolbar/close.svg"}};

class ToolbarTest : public MainWindowTest {
 public:
  void SetUp() override {
    // Commands such as Modify need at least one reference: on an empty list they are ignored and
    // the tip stays up.
    Store({"Alpha", "Beta"});
    Start();
  }
  // The short wait runs the event loop, so the mouse move has been handled before the caller looks
  // at the tip.
  void Hover(int index) {
    QTest::mouseMove(Button(index), QPoint(6, 6));
    QTest::qWait(1);
  }
  // The point is in the widget's own coordinates. For the list, pass its viewport, which is the
  // part of a Qt item view that receives mouse events.
  void MoveOver(QWidget* widget, QPoint at) {
    QTest::mouseMove(widget, at);
    QTest::qWait(1);
  }
  // The remembered button index is kept as a text property on the tip itself: "200" for none,
  // otherwise an index such as "3".
  QString Tag() const {
    return Control<QLineEdit>(*window, "ToolTip1")->property("tag").toString();
  }
  // Measured with the window's own font, so the expected widths follow whatever metrics that font
  // has on the machine running the test.
  double TextWidthTwips(const QString& text) const {
    return PixelsToTwips(QFontMetrics(window->font()).horizontalAdvance(text));
  }
  // Between Close, the last button, and Label5: the toolbar's own background.
  QPoint ToolBarBackground() const { return QPoint(TwipsToPixels(2445), 10); }
  QPoint FrameBackground() const { return QPoint(4, 50); }
};

TEST_F(ToolbarTest, TheTipLiesBelowItsButtonInTheSystemsTooltipColours) {
  // Before the first hover the tag holds 200, which is no button's index. Hiding the tip in a way
  // that forgets the button brings this value back.
  EXPECT_EQ(Tag(), QStringLiteral("200"));
  EXPECT_EQ(Control<QTimer>(*window, "Timer1")->interval(), 4000);
  for (const ButtonCase& button : kButtons) {
    SCOPED_TRACE(button.tag);
    EXPECT_EQ(Button(button.index)->objectName(),
              QStringLiteral("toolbutton(%1)").arg(button.index));
    EXPECT_EQ(Button(button.index)->size(), QSize(24, 22));
    // The pointer goes straight from one button to the next without crossing the background, so
    // each round also checks that a different button replaces the tip at once.
    Hover(button.index);
    QLineEdit* tip = Control<QLineEdit>(*window, "ToolTip1");
    ASSERT_TRUE(tip->isVisible());
    EXPECT_EQ(tip->text(), QString::fromLatin1(button.tag));
    EXPECT_EQ(Tag(), QString::number(button.index));
    EXPECT_EQ(tip->y(), TwipsToPixels(433));
    // For Close this is 30 + 2040 + 500 = 2570 twips. The sum is made in twips and converted once,
    // so rounding happens only at the end.
    EXPECT_EQ(tip->x(), TwipsToPixels(30 + button.left + 500));
    EXPECT_EQ(tip->width(), TwipsToPixels(TextWidthTwips(tip->text()) + 100));
    // The tip is a line edit, which paints with Base and Text; those two roles therefore have to
    // carry the window's tooltip colours.
    EXPECT_EQ(tip->palette().color(QPalette::Base), window->palette().color(QPalette::ToolTipBase));
    EXPECT_EQ(tip->palette().color(QPalette::Text), window->palette().color(QPalette::ToolTipText));
    EXPECT_TRUE(Control<QTimer>(*window, "Timer1")->isActive());
    // In front of the frame it overlaps.
    EXPECT_EQ(window->centralWidget()->childAt(tip->geometry().center()), tip);
  }
}

TEST_F(ToolbarTest, AWideTipMovesLeftInStepsOfTenUntilItEndsBeforeTheLimit) {
  const QString texts[] = {QStringLiteral("Advanced Filtering"), QString(60, u'W'),
                           QString(200, u'W')};
  // The 1200 is the left of button 3 from kButtons and has to change with it: 1730 twips in all,
  // against a limit of 7115.
  const double start = 30 + 1200 + 500;
  const double limit = 30 + 7185 - 100;
  for (const QString& text : texts) {
    SCOPED_TRACE(text.size());
    // The tip takes its text from the button's tag property at the moment of the hover, which lets
    // the test try any length.
    Button(3)->setProperty("tag", text);
    // Crossing the background makes the toolbar forget button 3. Without it the next hover would
    // find the same index remembered and the new text would not be laid out.
    MoveOver(Control<QWidget>(*window, "ToolBar"), ToolBarBackground());
    Hover(3);
    const double width = TextWidthTwips(text) + 100;
    double left = start;
    // The closed form of stepping left by 10 while the end is not below the limit. An end at 7138
    // is 23 too far: floor(2.3) + 1 = 3 steps, ending at 7108. An end at exactly 7115 still takes
    // one step, to 7105. Nothing stops at zero, so a text wider than the limit gets a negative
    // left.
    if (start + width >= limit) left -= 10 * (std::floor((start + width - limit) / 10) + 1);
    ASSERT_LT(left + width, limit);
    // Checks the formula itself: a moved tip ends less than one step past what was needed, between
    // 7105 and 7115, and one that fits stays at its start.
    ASSERT_GE(left + width, std::min(limit - 10, start + width));
    EXPECT_EQ(Control<QLineEdit>(*window, "ToolTip1")->x(), TwipsToPixels(left));
    EXPECT_EQ(Control<QLineEdit>(*window, "ToolTip1")->width(), TwipsToPixels(width));
  }
}

TEST_F(ToolbarTest, EachWayOfHidingTheTip) {
  struct Case {
    const char* way;
    std::function<void(ToolbarTest&)> act;
    bool forgets;  // the remembered index goes back to 200 and the timer stops
  };
  const Case cases[] = {
      {"toolbar background",
       [](ToolbarTest& t) {
         t.MoveOver(Control<QWidget>(*t.window, "ToolBar"), t.ToolBarBackground());
       },
       true},
      {"frame background",
       [](ToolbarTest& t) {
         t.MoveOver(Control<QGroupBox>(*t.window, "Frame2"), t.FrameBackground());
       },
       true},
      {"list",
       [](ToolbarTest& t) {
         t.MoveOver(Control<ReferenceList>(*t.window, "ExistingABList")->viewport(),
                    QPoint(30, 10));
       },
       false},
      {"timer tick",
       [](ToolbarTest& t) {
         // A short interval only now: with it from the start, a busy machine could pass it
         // between the hover and the check that the tip shows.
         Control<QTimer>(*t.window, "Timer1")->setInterval(20);
         // Three times the interval, so a tick falls within the wait even if it comes somewhat
         // late.
         QTest::qWait(60);
         EXPECT_TRUE(Control<QTimer>(*t.window, "Timer1")->isActive())
             << "a tick does not stop the timer";
       },
       false},
      {"command", [](ToolbarTest& t) { t.Button(0)->click(); }, false},
  };
  // Read before the loop because the timer tick case shortens the interval to 20 ms; restoring it
  // each round keeps later cases from losing their tip to a quick tick.
  const int interval = Control<QTimer>(*window, "Timer1")->interval();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.way);
    Control<QTimer>(*window, "Timer1")->setInterval(interval);
    Control<QPushButton>(*window, "CancelNew")->click();
    // Some cases leave index 1 remembered, and hovering over button 1 again would then show
    // nothing. The background resets the tag to 200 first.
    MoveOver(Control<QWidget>(*window, "ToolBar"), ToolBarBackground());
    Hover(1);
    ASSERT_TRUE(Control<QLineEdit>(*window, "ToolTip1")->isVisible());
    c.act(*this);
    EXPECT_FALSE(Control<QLineEdit>(*window, "ToolTip1")->isVisible());
    EXPECT_EQ(Tag(), c.forgets ? QStringLiteral("200") : QStringLiteral("1"));
    if (c.forgets) EXPECT_FALSE(Control<QTimer>(*window, "Timer1")->isActive());
  }
}

// Moving onto the list hides the tip but keeps the index, so button 0 stays silent on the second
// hover while button 3, a different index, shows its tip. The toolbar background resets the index,
// after which button 3 works again.
TEST_F(ToolbarTest, ATipHiddenOverItsButtonReturnsOnlyAfterTheToolbarWasCrossed) {
  Hover(0);
  MoveOver(Control<ReferenceList>(*window, "ExistingABList")->viewport(), QPoint(30, 10));
  Hover(0);
  EXPECT_FALSE(Control<QLineEdit>(*window, "ToolTip1")->isVisible());
  Hover(3);
  EXPECT_TRUE(Control<QLineEdit>(*window, "ToolTip1")->isVisible())
      << "another button lays it out at once";
  MoveOver(Control<ReferenceList>(*window, "ExistingABList")->viewport(), QPoint(30, 10));
  MoveOver(Control<QWidget>(*window, "ToolBar"), ToolBarBackground());
  Hover(3);
  EXPECT_TRUE(Control<QLineEdit>(*window, "ToolTip1")->isVisible());
}

TEST_F(ToolbarTest, AnyMouseButtonGivesThePressedLookButOnlyTheLeftClicks) {
  // The left button has to come last: its click opens the editor, nothing in the loop closes it,
  // and the other two rounds expect EditExpanded to be false.
  for (const Qt::MouseButton mouse : {Qt::RightButton, Qt::MiddleButton, Qt::LeftButton}) {
    SCOPED_TRACE(mouse);
    auto* button = static_cast<ToolbarButton*>(Button(0));
    QTest::mousePress(button, mouse, {}, QPoint(8, 8));
    EXPECT_TRUE(button->PressedLook());
    QTest::mouseRelease(button, mouse, {}, QPoint(8, 8));
    EXPECT_FALSE(button->PressedLook());
    EXPECT_EQ(Layout().EditExpanded, mouse == Qt::LeftButton);
  }
}

TEST_F(ToolbarTest, TheWindowHasItsClassicFacesAndNoMaximizeButton) {
  EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(window->windowIcon().isNull());
  // QFontInfo reports the font actually in use, while QFont::family() would only repeat the
  // request. The test therefore needs the Liberation fonts to be installed.
  EXPECT_EQ(QFontInfo(window->font()).family(), QStringLiteral("Liberation Sans"));
  EXPECT_EQ(window->font().pointSizeF(), 8);
  const QFont heading = Control<QLabel>(*window, "Label5")->font();
  EXPECT_EQ(QFontInfo(heading).family(), QStringLiteral("Liberation Serif"));
  EXPECT_EQ(heading.pointSizeF(), 12);
  EXPECT_TRUE(heading.bold());
  EXPECT_TRUE(heading.italic());
  EXPECT_TRUE(Control<QGroupBox>(*window, "Frame2")->font().bold());
  // Qt widgets inherit their parent's font unless they set their own, so the bold of Frame2 would
  // spread to these children if nothing reset it.
  for (QWidget* inside :
       Control<QGroupBox>(*window, "Frame2")->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    SCOPED_TRACE(inside->objectName().toStdString());
    EXPECT_FALSE(inside->font().bold()) << "the frame's bold face is its own";
  }
}

// The SVG as a button draws it on an opaque background.
QImage PictureOn(const QString& picture, QSize size, const QColor& background) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(background);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  QSvgRenderer(picture).render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
  return image;
}

// Grabs the window rather than the control, so what lies behind a transparent picture is included.
// The control must be a descendant of the window for mapTo, and the format has to match that of
// PictureOn because QImage treats different formats as unequal.
QImage Shown(QWidget* window, QWidget* control) {
  return window->grab(QRect(control->mapTo(window, QPoint(0, 0)), control->size()))
      .toImage()
      .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The buttons may show their pictures as drawn at build time: on the window's background
// they show exactly the pixels of their SVGs, and on any other the SVG drawn there.
TEST_F(ToolbarTest, EachButtonShowsItsSvgOnWhatIsBehindIt) {
  const QColor windowColour = window->palette().color(QPalette::Window);
  for (const ButtonCase& button : kButtons) {
    SCOPED_TRACE(button.tag);
    const QString picture = QString::fromLatin1(button.picture);
    EXPECT_EQ(Shown(window.get(), Button(button.index)),
              PictureOn(picture, QSize(24, 22), windowColour));

    QWidget red;
    QPalette colours = red.palette();
    colours.setColor(QPalette::Window, Qt::red);
    red.setPalette(colours);
    red.setAutoFillBackground(true);
    red.resize(40, 30);
    // Declared after its parent, so it is destroyed first and the parent does not try to delete an
    // object on the stack.
    ToolbarButton onRed(picture, &red);
    onRed.setGeometry(8, 4, 24, 22);
    // A picture prepared for the window's colour cannot match here; only drawing the SVG over red
    // gives these pixels.
    EXPECT_EQ(Shown(&red, &onRed), PictureOn(picture, QSize(24, 22), Qt::red));
  }
}

// The classic style draws a group box without a title itself (so that the box's own face is
// not loaded for nothing): every such box looks exactly as the base style draws it.
TEST(ClassicStyleTest, AGroupBoxLooksAsTheBaseStyleDrawsIt) {
  struct BoxCase {
    const char* what;
    const char* title;
    bool flat;
    bool enabled;
  };
  constexpr BoxCase kBoxes[] = {{"untitled", "", false, true},
                                {"untitled, flat", "", true, true},
                                {"untitled, disabled", "", false, false},
                                {"titled", "Filter", false, true}};
  std::unique_ptr<QStyle> base(QStyleFactory::create(QStringLiteral("Windows")));
  ASSERT_TRUE(base);
  // The proxy owns its base style.
  ClassicStyle classic(QStyleFactory::create(QStringLiteral("Windows")));
  const auto drawn = [](QStyle* style, const BoxCase& box) {
    QGroupBox frame(QString::fromLatin1(box.title));
    // setStyle does not take ownership, so one style object can serve all the boxes in turn.
    frame.setStyle(style);
    frame.setPalette(style->standardPalette());
    QFont bold = frame.font();
    bold.setBold(true);
    frame.setFont(bold);
    frame.setFlat(box.flat);
    frame.setEnabled(box.enabled);
    frame.resize(120, 60);
    return frame.grab().toImage();
  };
  for (const BoxCase& box : kBoxes) {
    SCOPED_TRACE(box.what);
    const QImage classicImage = drawn(&classic, box);
    // Two null images compare equal, so the comparison below means something only with this check.
    EXPECT_FALSE(classicImage.isNull());
    EXPECT_EQ(classicImage, drawn(base.get(), box));
  }
}

// With no desktop icon theme (Qt's own fallback, hicolor) the classic style skips the theme,
// which has none of these: the icons the file dialog and the message boxes show are still
// those the base style ends up drawing, and the desktop settings stay as they were.
TEST(ClassicStyleTest, WithoutADesktopIconThemeTheIconsAreTheBaseStyles) {
  // The theme name is shared by the whole process; it is put back at the end so that other tests
  // see the one they started with.
  const QString theme = QIcon::themeName();
  QIcon::setThemeName(QStringLiteral("hicolor"));
  std::unique_ptr<QStyle> base(QStyleFactory::create(QStringLiteral("Windows")));
  ASSERT_TRUE(base);
  ClassicStyle classic(QStyleFactory::create(QStringLiteral("Windows")));
  // Compared again after each icon, so a temporary change to the setting that one lookup fails to
  // undo is noticed at that icon.
  const bool aware = QGuiApplication::desktopSettingsAware();
  for (const QStyle::StandardPixmap which :
       {QStyle::SP_ArrowBack, QStyle::SP_ArrowForward, QStyle::SP_FileDialogToParent,
        QStyle::SP_FileDialogNewFolder, QStyle::SP_FileDialogListView,
        QStyle::SP_FileDialogDetailedView, QStyle::SP_DirIcon, QStyle::SP_DriveHDIcon,
        QStyle::SP_MessageBoxWarning}) {
    SCOPED_TRACE(int(which));
    // QIcon has no equality operator, so the icons are compared as rendered pixels at one size.
    const QImage icon = classic.standardIcon(which).pixmap(16).toImage();
    EXPECT_FALSE(icon.isNull());
    EXPECT_EQ(icon, base->standardIcon(which).pixmap(16).toImage());
    EXPECT_EQ(QGuiApplication::desktopSettingsAware(), aware);
  }
  QIcon::setThemeName(theme);
}

TEST_F(ToolbarTest, NoCaptionOfTheToolbarOrTheWindowIsClipped) {
  for (QLabel* label : {Control<QLabel>(*window, "Label5"), Control<QLabel>(*window, "Label2")}) {
    SCOPED_TRACE(label->objectName().toStdString());
    const QRect room = label->contentsRect();
    const int flags = int(label->alignment()) | (label->wordWrap() ? int(Qt::TextWordWrap) : 0);
    // The width is the label's real one, so wrapping falls where it does on screen, while the
    // height of 10000 leaves the text free to grow past the room it has.
    const QRect needed = label->fontMetrics().boundingRect(
        QRect(room.topLeft(), QSize(room.width(), 10000)), flags, label->text());
    EXPECT_LE(needed.width(), room.width());
    EXPECT_LE(needed.height(), room.height());
  }
  for (const ButtonCase& button : kButtons) {
    SCOPED_TRACE(button.tag);
    Hover(button.index);
    QLineEdit* tip = Control<QLineEdit>(*window, "ToolTip1");
    // The text box's own margins of 2 pixels a side.
    EXPECT_LE(tip->fontMetrics().horizontalAdvance(tip->text()) + 4, tip->width());
  }
}

}  // namespace
}  // namespace corvane::testing
