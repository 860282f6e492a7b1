#pragma once

// A picture button of the main window's toolbar: a drawing scaled to the button, and while
// any mouse button is held down on it, a single-line border as its pressed look. Only the
// left button clicks it. At the size and on the background its picture was drawn for at
// build time (ui/toolbar_pictures.h) it shows those pixels; anywhere else it reads and draws
// the SVG.

#include <QAbstractButton>
#include <QString>
#include <memory>

class QPainter;
class QSvgRenderer;

namespace corvane {

struct DrawnToolbarPicture;

class ToolbarButton : public QAbstractButton {
  Q_OBJECT

 public:
  // picture: an SVG file or resource path.
  ToolbarButton(const QString& picture, QWidget* parent);
  ~ToolbarButton() override;

  // True from a mouse button's press on the button until its release.
  bool PressedLook() const { return pressedLook_; }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool DrawsBeforehandPicture(const QPainter& painter) const;

  QString picture_;
  const DrawnToolbarPicture* drawn_;
  std::unique_ptr<QSvgRenderer> renderer_;
  bool pressedLook_ = false;
};

}  // namespace corvane
