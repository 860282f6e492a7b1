#pragma once

// The faces and the style every window is laid out for. The system's "MS Sans Serif" and
// "Times New Roman" are not here; Liberation Sans and Liberation Serif come closest (8 and
// 8.25 point both resolve to 11 pixels), but their letters run a little wider than those the
// controls were sized for. Every face is therefore set 4 % tighter, and check boxes and
// option buttons keep their text closer to the indicator, so that each caption fits the
// place and size its control is given, and none is cut.
//
// Every face is also drawn smoothed. Left to the face, the Windows program's 11-pixel text
// is drawn in the face's own small-size mode, which asks for hinted outlines without
// smoothing: in black and white, a stroke narrower than a pixel that misses the pixels'
// centres is dropped, and Liberation Sans loses its capital "I", its "!" and hyphens
// wholesale (under Wine, at 96 dpi; bold strokes are wide enough, and at higher dpi Qt
// draws through another engine, smoothed). Smoothing leaves every advance as it was.

#include <QApplication>
#include <QFont>
#include <QGuiApplication>
#include <QIcon>
#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QRegion>
#include <QString>
#include <QStyleOption>

namespace corvane {

// Percent of each letter's own advance.
inline constexpr qreal kClassicLetterSpacing = 96;

inline QFont ClassicFont(const QString& family, qreal pointSize, bool bold = false,
                         bool italic = false) {
  QFont font(family);
  font.setPointSizeF(pointSize);
  font.setBold(bold);
  font.setItalic(italic);
  font.setLetterSpacing(QFont::PercentageSpacing, kClassicLetterSpacing);
  font.setStyleStrategy(QFont::PreferAntialias);
  return font;
}

// One of a style's own icons, read from the style when it is first drawn or measured. The
// menu bar asks for its extension button's icon when it is made; reading it then would load
// every image format plugin at start-up, for a button that shows only when the menu bar is
// too narrow for its menus, which the File menu alone never is.
class DeferredStyleIcon final : public QIconEngine {
 public:
  DeferredStyleIcon(QStyle* style, QStyle::StandardPixmap which) : style_(style), which_(which) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    Icon().paint(painter, rect, Qt::AlignCenter, mode, state);
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return Icon().pixmap(size, mode, state);
  }
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return Icon().actualSize(size, mode, state);
  }
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
    return Icon().availableSizes(mode, state);
  }
  QString key() const override { return QStringLiteral("corvane-deferred-style-icon"); }
  QIconEngine* clone() const override { return new DeferredStyleIcon(*this); }

 private:
  const QIcon& Icon() {
    if (!read_) {
      read_ = true;
      if (style_) icon_ = style_->standardIcon(which_);
    }
    return icon_;
  }
  QPointer<QStyle> style_;
  QStyle::StandardPixmap which_;
  bool read_ = false;
  QIcon icon_;
};

// The "Windows" style with 3 pixels between a check box's or option button's indicator and
// its text instead of 6: "Last, First" is given 67 pixels and must end clear of the option
// beside it, focus frame included.
class ClassicStyle : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;

  static constexpr int kIndicatorSpacing = 3;

  int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr) const override {
    if (metric == PM_CheckBoxLabelSpacing || metric == PM_RadioButtonLabelSpacing)
      return kIndicatorSpacing;
    return QProxyStyle::pixelMetric(metric, option, widget);
  }

  // A group box with no title and no check box is its frame alone. The base style works out
  // the title's place before it draws anything, from the box's font, and that loads the
  // face's file even when no title is drawn: Frame2's bold face, which nothing in the main
  // window draws, would be read at every start.
  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                          QPainter* painter, const QWidget* widget = nullptr) const override {
    if (control == CC_GroupBox) {
      const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
      if (box && box->text.isEmpty() && !(box->subControls & SC_GroupBoxCheckBox)) {
        if (box->subControls & SC_GroupBoxFrame) {
          QStyleOptionFrame frame;
          frame.QStyleOption::operator=(*box);
          frame.features = box->features;
          frame.lineWidth = box->lineWidth;
          frame.midLineWidth = box->midLineWidth;
          frame.rect = subControlRect(CC_GroupBox, box, SC_GroupBoxFrame, widget);
          painter->save();
          painter->setClipRegion(QRegion(box->rect));
          drawPrimitive(PE_FrameGroupBox, &frame, painter, widget);
          painter->restore();
        }
        return;
      }
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
  }

  QIcon standardIcon(StandardPixmap which, const QStyleOption* option = nullptr,
                     const QWidget* widget = nullptr) const override {
    if (which == SP_ToolBarHorizontalExtensionButton || which == SP_ToolBarVerticalExtensionButton)
      return QIcon(new DeferredStyleIcon(baseStyle(), which));
    // Without a desktop's icon theme Qt's theme is hicolor, which holds programs' icons and
    // none of a style's (arrows, folders, views, message icons): each is looked for in every
    // one of its folders before the style's own is drawn, some 60 ms of the file dialog's
    // first build. The style's own icons are then taken at once; a desktop's theme is used.
    if (QIcon::themeName() == QLatin1String("hicolor")) {
      const bool aware = QGuiApplication::desktopSettingsAware();
      QGuiApplication::setDesktopSettingsAware(false);
      QIcon icon = QProxyStyle::standardIcon(which, option, widget);
      QGuiApplication::setDesktopSettingsAware(aware);
      return icon;
    }
    return QProxyStyle::standardIcon(which, option, widget);
  }
};

// The classic look every window of the program is designed for: the "Windows" style with
// its own palette and Liberation Sans 8 pt, the metric twin of the original 8.25 pt face.
void ApplyClassicLook(QApplication& app);

}  // namespace corvane
