#pragma once

// The faces and the style every window is laid out for. The system's "MS Sans Serif" and
// "Times New Roman" are not here; Liberation Sans and Liberation Serif come closest (8 and
// 8.25 point both resolve to 11 pixels), but their letters run a little wider than those the
// controls were sized for. Every face is therefore set 4 % tighter, and check boxes and
// option buttons keep their text closer to the indicator, so that each caption fits the
// place and size its control is given, and none is cut.

#include <QFont>
#include <QProxyStyle>
#include <QString>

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
  return font;
}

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
};

}  // namespace corvane
