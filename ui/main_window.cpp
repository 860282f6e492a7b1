#include "ui/main_window.h"

#include <QAction>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QResizeEvent>
#include <QTimer>
#include <QToolButton>

#include "platform/qt/text_codec.h"
#include "ui/twips.h"

namespace corvane {

MainWindow::MainWindow(WindowServices services, QWidget* parent)
    : QMainWindow(parent), services_(std::move(services)) {
  setObjectName(QStringLiteral("MainWindow"));
  CreateControls();
  CreateEditorControls();
  CreateSearchControls();
  SetTabOrder();
  ConnectEditor();
  ConnectSearchControls();
}

MainWindow::~MainWindow() = default;

void MainWindow::CreateControls() {
  auto* client = new QWidget(this);
  client->setObjectName(QStringLiteral("Client"));
  setCentralWidget(client);

  ToolBar = new QWidget(client);
  ToolBar->setObjectName(QStringLiteral("ToolBar"));
  ToolBar->setGeometry(TwipsRect(30, 8, 7185, 405));

  struct ButtonPlace {
    int index;
    int left;
    const char* tag;
  };
  static constexpr ButtonPlace kButtons[] = {
      {9, 8, "Define A New Reference"}, {0, 390, "Modify Selected Reference"},
      {1, 800, "Delete Selected Reference"}, {3, 1200, "Advanced Filtering"},
      {10, 1620, "Help"}, {2, 2040, "Close"}};
  for (const ButtonPlace& place : kButtons) {
    auto* button = new QToolButton(ToolBar);
    button->setObjectName(QStringLiteral("toolbutton(%1)").arg(place.index));
    button->setGeometry(TwipsRect(place.left, 15, 360, 330));
    button->setProperty("tag", QString::fromLatin1(place.tag));
    toolbutton[place.index] = button;
  }

  Label5 = new QLabel(QStringLiteral("References To Nimbra32 Telephone Books  ..."), ToolBar);
  Label5->setObjectName(QStringLiteral("Label5"));
  Label5->setGeometry(TwipsRect(2490, 30, 4635, 345));
  Label5->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

  Frame2 = new QGroupBox(client);
  Frame2->setObjectName(QStringLiteral("Frame2"));
  Frame2->setGeometry(TwipsRect(30, 480, 7185, 1500));

  ExistingABList = new QListWidget(Frame2);
  ExistingABList->setObjectName(QStringLiteral("ExistingABList"));
  ExistingABList->setGeometry(TwipsRect(150, 180, 6900, 1230));
  ExistingABList->setSortingEnabled(false);

  ToolTip1 = new QLineEdit(QStringLiteral("ToolTip"), client);
  ToolTip1->setObjectName(QStringLiteral("ToolTip1"));
  ToolTip1->setGeometry(TwipsRect(8970, 1320, 855, 285));
  ToolTip1->setProperty("tag", QStringLiteral("200"));
  ToolTip1->hide();

  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setInterval(4000);

  Label2 = new QLabel(QStringLiteral("Default eMail Address Type ..."), client);
  Label2->setObjectName(QStringLiteral("Label2"));
  Label2->setGeometry(TwipsRect(8880, 4020, 1425, 435));

  EmailType = new QComboBox(client);
  EmailType->setObjectName(QStringLiteral("EmailType"));
  EmailType->setGeometry(TwipsRect(8880, 4470, 1395, 315));
  EmailType->setEditable(true);
  EmailType->setInsertPolicy(QComboBox::InsertAlphabetically);

  mFile = menuBar()->addMenu(QStringLiteral("&File"));
  mFile->setObjectName(QStringLiteral("mFile"));
  auto item = [this](const char* name, const char* caption) {
    QAction* action = mFile->addAction(QString::fromLatin1(caption));
    action->setObjectName(QString::fromLatin1(name));
    return action;
  };
  auto separator = [this](const char* name) {
    QAction* action = mFile->addSeparator();
    action->setObjectName(QString::fromLatin1(name));
  };
  mFileNew = item("mFileNew", "Define a &New Reference");
  separator("hold01");
  mFileModify = item("mFileModify", "&Modify Selected References");
  separator("hold02");
  mFileDelete = item("mFileDelete", "&Delete Selected Reference");
  separator("hold05");
  mFileAdvanced = item("mFileAdvanced", "&Advanced Filtering");
  separator("hold03");
  mFileExit = item("mFileExit", "E&xit");
}

void MainWindow::SetTabOrder() {
  QWidget* order[] = {ExistingABList, EmailType, BrosweTB, TBPath, CancelNew, eMailField,
                      ABDisplayNameFormat[0], ABDisplayNameFormat[1], DisplayName, ApplyNewData,
                      SearchValue, SearchField, Logic, OmitChecked, SearchValueTwo, OverlayList};
  for (std::size_t i = 0; i + 1 < std::size(order); ++i) {
    if (order[i] && order[i + 1]) setTabOrder(order[i], order[i + 1]);
  }
}

void MainWindow::Load() {}
void MainWindow::RunCommand(int) {}
void MainWindow::RemoveNimbraRef() {}
void MainWindow::LoadAllABs() {}
void MainWindow::LoadSearchFields() {}
void MainWindow::LogicNormal() {}
void MainWindow::LogicMatches() {}
void MainWindow::RecordBaseGeometry() {}
void MainWindow::ExpandForEdit() {}
void MainWindow::ExpandForAdvanced() {}
void MainWindow::CollapseLayout() {}
void MainWindow::CollapseGeometry() {}
void MainWindow::ToggleTallLayout() {}

MessageAnswer MainWindow::Message(const QString& text, MessageIcon icon, MessageButtons buttons) {
  return services_.messages.Show(this, ToQt(State().AppTitle), text, icon, buttons);
}

double MainWindow::WindowHeightTwips() const { return PixelsToTwips(height()); }
double MainWindow::WindowWidthTwips() const { return PixelsToTwips(width()); }
void MainWindow::SetWindowHeightTwips(double twips) { resize(width(), TwipsToPixels(twips)); }
void MainWindow::SetWindowWidthTwips(double twips) { resize(TwipsToPixels(twips), height()); }
double MainWindow::WindowTopTwips() const { return PixelsToTwips(y()); }
void MainWindow::SetWindowTopTwips(double twips) { move(x(), TwipsToPixels(twips)); }
double MainWindow::HeightTwips(const QWidget* widget) { return PixelsToTwips(widget->height()); }
void MainWindow::SetHeightTwips(QWidget* widget, double twips) {
  widget->resize(widget->width(), TwipsToPixels(twips));
}
double MainWindow::TopTwips(const QWidget* widget) { return PixelsToTwips(widget->y()); }
void MainWindow::SetTopTwips(QWidget* widget, double twips) {
  widget->move(widget->x(), TwipsToPixels(twips));
}

bool MainWindow::event(QEvent* event) { return QMainWindow::event(event); }
void MainWindow::resizeEvent(QResizeEvent* event) { QMainWindow::resizeEvent(event); }
void MainWindow::closeEvent(QCloseEvent* event) { QMainWindow::closeEvent(event); }
bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  return QMainWindow::eventFilter(watched, event);
}

}  // namespace corvane
