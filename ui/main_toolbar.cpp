#include "ui/main_toolbar.h"

#include <QAbstractButton>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <cmath>

#include "ui/look.h"
#include "ui/toolbar_button.h"
#include "ui/twips.h"

namespace corvane {

namespace {

// The toolbar's home-made tip: a one-line text box in the system's tooltip colours with a
// single-line border. It draws no frame of its own, so the text gets the whole width that
// the layout gives it (its text's width + 100 twips).
class TipBox : public QLineEdit {
 public:
  TipBox(const QString& text, QWidget* parent) : QLineEdit(text, parent) {
    setFrame(false);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    setContextMenuPolicy(Qt::PreventContextMenu);
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QLineEdit::paintEvent(event);
    QPainter painter(this);
    painter.setPen(QPen(palette().color(QPalette::Text), 0));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
  }
};

// The tag of ToolTip1 when it was laid out for no button.
constexpr int kNoButton = 200;

// The toolbar and its buttons as laid out, in twips; the tip is placed from these places.
constexpr double kToolBarLeft = 30, kToolBarTop = 8, kToolBarWidth = 7185, kToolBarHeight = 405;
constexpr double kButtonTop = 15, kButtonWidth = 360, kButtonHeight = 330;
struct ButtonPlace {
  int index;
  double left;
  const char* tag;
};
constexpr ButtonPlace kButtons[] = {{kNewCommand, 8, "Define A New Reference"},
                                    {kModifyCommand, 390, "Modify Selected Reference"},
                                    {kDeleteCommand, 800, "Delete Selected Reference"},
                                    {kAdvancedCommand, 1200, "Advanced Filtering"},
                                    {kHelpCommand, 1620, "Help"},
                                    {kCloseCommand, 2040, "Close"}};

double ButtonLeft(int index) {
  for (const ButtonPlace& place : kButtons) {
    if (place.index == index) return place.left;
  }
  return 0;
}

QString ToolbarPicture(int index) {
  switch (index) {
    case kNewCommand:
      return QStringLiteral(":/corvane/toolbar/new_reference.svg");
    case kModifyCommand:
      return QStringLiteral(":/corvane/toolbar/modify_reference.svg");
    case kDeleteCommand:
      return QStringLiteral(":/corvane/toolbar/delete_reference.svg");
    case kAdvancedCommand:
      return QStringLiteral(":/corvane/toolbar/advanced_filtering.svg");
    case kHelpCommand:
      return QStringLiteral(":/corvane/toolbar/help.svg");
    default:
      return QStringLiteral(":/corvane/toolbar/close.svg");
  }
}

}  // namespace

MainToolbar::MainToolbar(QWidget& window, QWidget& client)
    : QObject(&client), window_(window), client_(client) {}

void MainToolbar::CreateControls() {
  ToolBar = new QWidget(&client_);
  ToolBar->setObjectName(QStringLiteral("ToolBar"));
  ToolBar->setGeometry(TwipsRect(kToolBarLeft, kToolBarTop, kToolBarWidth, kToolBarHeight));
  ToolBar->setMouseTracking(true);
  ToolBar->installEventFilter(this);

  for (const ButtonPlace& place : kButtons) {
    auto* button = new ToolbarButton(ToolbarPicture(place.index), ToolBar);
    button->setObjectName(QStringLiteral("toolbutton(%1)").arg(place.index));
    button->setGeometry(TwipsRect(place.left, kButtonTop, kButtonWidth, kButtonHeight));
    button->setProperty("tag", QString::fromLatin1(place.tag));
    button->setAccessibleName(QString::fromLatin1(place.tag));
    button->setMouseTracking(true);
    button->installEventFilter(this);
    toolbutton[place.index] = button;
    connect(button, &QAbstractButton::clicked, this,
            [this, command = place.index] { emit commandClicked(command); });
  }

  Label5 = new QLabel(QStringLiteral("References To Nimbra32 Telephone Books  ..."), ToolBar);
  Label5->setObjectName(QStringLiteral("Label5"));
  Label5->setGeometry(TwipsRect(2490, 30, 4635, 345));
  Label5->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  Label5->setFont(ClassicFont(QStringLiteral("Liberation Serif"), 12, true, true));
}

void MainToolbar::CreateTip() {
  ToolTip1 = new TipBox(QStringLiteral("ToolTip"), &client_);
  ToolTip1->setObjectName(QStringLiteral("ToolTip1"));
  ToolTip1->setGeometry(TwipsRect(8970, 1320, 855, 285));
  ToolTip1->setProperty("tag", QString::number(kNoButton));
  ToolTip1->hide();

  Timer1 = new QTimer(&window_);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setInterval(4000);
  connect(Timer1, &QTimer::timeout, this, [this] { ToolTip1->hide(); });
}

bool MainToolbar::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::MouseMove || !ToolTip1) return QObject::eventFilter(watched, event);
  if (watched == ToolBar) {
    // Only the background: a move over a label inside arrives here by propagation.
    const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
    if (!ToolBar->childAt(at)) ForgetToolTip();
  } else {
    for (const auto& [index, button] : toolbutton) {
      if (watched == button) {
        ShowToolTipFor(index);
        break;
      }
    }
  }
  return QObject::eventFilter(watched, event);
}

void MainToolbar::ShowToolTipFor(int index) {
  if (ToolTip1->property("tag").toString() == QString::number(index)) return;
  QAbstractButton* button = toolbutton.at(index);
  QPalette colours = ToolTip1->palette();
  colours.setColor(QPalette::Base, window_.palette().color(QPalette::ToolTipBase));
  colours.setColor(QPalette::Text, window_.palette().color(QPalette::ToolTipText));
  ToolTip1->setPalette(colours);
  ToolTip1->setText(button->property("tag").toString());

  // All in twips, as the toolbar is laid out; the tip must end 100 twips before the
  // toolbar's right end, so a wide text moves left in steps of 10.
  const double top = std::round(kToolBarTop) + kButtonTop + kButtonHeight + 80;
  ToolTip1->setProperty("tag", QString::number(index));
  double left = kToolBarLeft + ButtonLeft(index) + 500;
  const double width =
      PixelsToTwips(QFontMetrics(window_.font()).horizontalAdvance(ToolTip1->text())) + 100;
  const double limit = kToolBarLeft + kToolBarWidth - 100;
  while (left + width >= limit) left -= 10;
  ToolTip1->setGeometry(TwipsRect(left, top, width, 285));

  ToolTip1->show();
  if (!Timer1->isActive()) Timer1->start();
  ToolTip1->raise();
}

void MainToolbar::HideToolTip() {
  ToolTip1->hide();
  // Drawn away at once: a modal window may open before the next paint.
  client_.repaint(ToolTip1->geometry());
}

void MainToolbar::HideTip() { ToolTip1->hide(); }

void MainToolbar::ForgetToolTip() {
  ToolTip1->hide();
  Timer1->stop();
  ToolTip1->setProperty("tag", QString::number(kNoButton));
}

}  // namespace corvane
