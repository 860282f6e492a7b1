// The wizard as a window: its place and border, its controls by name, the look of its
// pages, and that every page's text fits its label.

#include <QFontInfo>
#include <QFontMetrics>
#include <QRegularExpression>
#include <QScreen>

#include "ui/twips.h"
#include "wizard_fixture.h"

namespace corvane::testing {
namespace {

using WizardWindowTest = WizardTest;

// Checks the wizard's appearance once it is open: window flags, size and place, the geometry and
// visibility of named controls, fonts and colours, and whether texts fit. Controls are found by
// object name, where members of a control array carry their index, as in "Header(10)". Expected
// places are given in twips and converted by TwipsRect before they are compared with Qt's pixels.
// The fit test fills page after page through the shared WizardPage and FillPageTexts instead of
// pressing Next.
TEST_F(WizardWindowTest, IsAFixedToolWindowWithoutCloseBoxAtItsOwnPlace) {
  Open(-1);
  const Qt::WindowFlags flags = wizard->windowFlags();
  // The mask leaves just the window type, so the hints checked below do not disturb the
  // comparison.
  EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Dialog);
  // With this hint Qt drops its default decorations and keeps those asked for, which is why the
  // title has to be requested and the system menu and buttons stay away.
  EXPECT_TRUE(flags & Qt::CustomizeWindowHint);
  EXPECT_TRUE(flags & Qt::WindowTitleHint);
  EXPECT_FALSE(flags & Qt::WindowSystemMenuHint);
  EXPECT_FALSE(flags & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
  // Owned by the main window, so the task bar shows no button of its own.
  EXPECT_EQ(wizard->parentWidget(), main.get());
  EXPECT_EQ(wizard->size(), QSize(463, 273));
  // Equal minimum and maximum sizes are what keep the user from resizing the window.
  EXPECT_EQ(wizard->minimumSize(), wizard->maximumSize());
  // Measured from the screen's own corner, so the check also holds on a screen that does not begin
  // at 0,0.
  const QPoint screenTopLeft = wizard->screen()->geometry().topLeft();
  EXPECT_EQ(wizard->frameGeometry().topLeft() - screenTopLeft, QPoint(78, 138));
}

struct PlaceCase {
  // The control's object name, with the index in brackets for a member of a control array.
  const char* name;
  double left, top, width, height;
  // Whether the control itself is left unhidden; its page need not be the one on show.
  bool visibleOnItsPage;
};

// Places in twips; page controls relative to their frame.
const PlaceCase kPlaces[] = {
    {"Picture2", 80, 30, 1710, 1710, true},
    {"Picture1", 80, 1770, 1710, 1710, true},
    {"Command3", 90, 3660, 1005, 315, true},
    {"BackButton", 5250, 3690, 800, 315, true},
    {"NextButton", 6060, 3690, 800, 315, true},
    {"NormalFeatures", 1320, 3780, 3795, 195, false},
    {"Tellum", 1800, 3420, 855, 315, false},
    {"FramePlace", 2070, -60, 4785, 3555, false},
    {"Label6", 150, 2640, 3375, 285, true},
    {"BrosweTB", 3840, 2580, 765, 285, true},
    {"TBPath", 150, 2910, 4455, 315, true},
    {"Label1", 150, 2550, 3465, 285, true},
    {"DisplayName", 150, 2820, 4455, 315, true},
    {"Label3", 150, 2850, 2355, 465, true},
    {"eMailField", 2640, 2880, 435, 315, true},
    {"Label5", 150, 2850, 1695, 195, true},
    {"ABDisplayNameFormat(0)", 1710, 2850, 1005, 225, true},
    {"ABDisplayNameFormat(1)", 2850, 2850, 1035, 225, true},
    {"AddService", 690, 3150, 3435, 315, false},
    {"Frame(0)", 2070, -60, 4780, 3555, true},
    {"Header(1)", 150, 180, 4005, 285, true},
    {"SubHdr(2)", 300, 450, 4050, 285, true},
    {"Header(10)", 150, 180, 3405, 285, true},
    {"SubHdr(10)", 300, 450, 4440, 285, true},
    {"BigLabel(7)", 150, 840, 4455, 1785, true},
    {"BigLabel(10)", 150, 840, 4455, 2175, true},
};

TEST_F(WizardWindowTest, ControlsCarryTheirNamesAndPlaces) {
  Open(-1);
  for (const PlaceCase& c : kPlaces) {
    SCOPED_TRACE(c.name);
    // Looked up as a plain QWidget, since the table mixes labels, buttons, fields and frames.
    auto* control = Control<QWidget>(*wizard, QString::fromLatin1(c.name));
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->geometry(), TwipsRect(c.left, c.top, c.width, c.height));
    // isHidden and not isVisible: a control on a page that is not shown is invisible, yet counts
    // as hidden only if it was hidden itself. That lets one opening at page 0 check the controls
    // of the other pages too.
    EXPECT_EQ(!control->isHidden(), c.visibleOnItsPage);
  }
  // One frame for each page from 0 to 10. The anchored pattern demands a bracketed number, so
  // FramePlace is not counted.
  EXPECT_EQ(wizard->findChildren<QGroupBox*>(QRegularExpression("^Frame\\(\\d+\\)$")).size(), 11);
  EXPECT_EQ(Control<QCheckBox>(*wizard, "NormalFeatures")->text(),
            "I Would Prefer the standard features of Corvane");
  EXPECT_EQ(Control<QLabel>(*wizard, "Label3")->text(),
            "Telephone Number Field [1-20] Containing Electronic Address ...");
  EXPECT_EQ(Control<QPushButton>(*wizard, "AddService")->text(), "Add This Service Now");
  EXPECT_FALSE(Control<QLabel>(*wizard, "Picture1")->pixmap().isNull());
  EXPECT_FALSE(Control<QLabel>(*wizard, "Picture2")->pixmap().isNull());
}

TEST_F(WizardWindowTest, PagesUseTheirFontsAndColours) {
  Open(-1);
  // QFontInfo describes the font Qt really found, while font() returns the one requested. A
  // missing family that Qt replaced with another would therefore fail here.
  const QFontInfo header(Control<QLabel>(*wizard, "Header", 0)->font());
  EXPECT_EQ(header.family(), "Liberation Sans");
  EXPECT_TRUE(header.bold());
  EXPECT_DOUBLE_EQ(Control<QLabel>(*wizard, "Header", 0)->font().pointSizeF(), 9.75);
  const QFontInfo subHeader(Control<QLabel>(*wizard, "SubHdr", 0)->font());
  EXPECT_TRUE(subHeader.bold());
  EXPECT_EQ(subHeader.pixelSize(), 11);
  EXPECT_EQ(Control<QLabel>(*wizard, "SubHdr", 4)->palette().color(QPalette::WindowText),
            QColor(0, 0, 128));
  EXPECT_EQ(Control<QLabel>(*wizard, "SubHdr", 10)->palette().color(QPalette::WindowText),
            QColor(128, 0, 0));
  // The casts give the list one element type; a braced list of mixed pointer types could not be
  // deduced.
  for (QWidget* w : {static_cast<QWidget*>(Control<QGroupBox>(*wizard, "Frame", 10)),
                     static_cast<QWidget*>(Control<QLabel>(*wizard, "BigLabel", 10)),
                     static_cast<QWidget*>(Control<QLabel>(*wizard, "Header", 10)),
                     static_cast<QWidget*>(Control<QLabel>(*wizard, "SubHdr", 10))}) {
    // Without this flag a child widget does not paint its palette's Window colour, so the right
    // colour alone would not show that the page appears in it.
    EXPECT_TRUE(w->autoFillBackground()) << w->objectName().toStdString();
    EXPECT_EQ(w->palette().color(QPalette::Window), QColor(255, 255, 192));
  }
  EXPECT_TRUE(Control<QLabel>(*wizard, "BigLabel", 0)->wordWrap());
}

// Nothing may be clipped: each shown page's body, wrapped at its label's width, fits the
// label's height, and each header line fits its width.
TEST_F(WizardWindowTest, EveryShownPageTextFitsItsLabels) {
  Open(-1);
  // Pages 2 and 3 are left out: the walk passes over them and their bodies are empty, which the
  // assertion below would reject.
  for (int page : {0, 1, 4, 5, 6, 7, 8, 9, 10}) {
    SCOPED_TRACE(page);
    services.state.WizardPage = static_cast<int16_t>(page);
    wizard->FillPageTexts();
    QLabel* body = Control<QLabel>(*wizard, "BigLabel", page);
    // An empty label would pass the height check without showing anything.
    ASSERT_FALSE(body->text().isEmpty());
    // The left side is the height that the wrapped text needs at the label's present width.
    EXPECT_LE(body->heightForWidth(body->width()), body->height());
    for (QLabel* line :
         {Control<QLabel>(*wizard, "Header", page), Control<QLabel>(*wizard, "SubHdr", page)}) {
      // Headers are measured as a single line, so their width is what counts.
      EXPECT_LE(QFontMetrics(line->font()).horizontalAdvance(line->text()), line->width())
          << line->text().toStdString();
    }
  }
  // These captions stand beside the entry fields and do not depend on FillPageTexts; they are
  // measured wrapped, like the bodies.
  for (QLabel* label : {Control<QLabel>(*wizard, "Label6"), Control<QLabel>(*wizard, "Label1"),
                        Control<QLabel>(*wizard, "Label3"), Control<QLabel>(*wizard, "Label5")}) {
    SCOPED_TRACE(label->objectName().toStdString());
    EXPECT_LE(label->heightForWidth(label->width()), label->height());
  }
}

}  // namespace
}  // namespace corvane::testing
