#include "ui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <exception>

#include "platform/qt/text_codec.h"
#include "ui/accessible_names.h"
#include "ui/focus_chain.h"
#include "ui/help_menu.h"
#include "ui/icons/picture_icon.h"
#include "ui/icons/window_icon_pixels.h"
#include "ui/main_toolbar.h"
#include "ui/reference_editor.h"
#include "ui/search_features.h"
#include "ui/tools_menu.h"
#include "ui/twips.h"
#include "ui/window_seams.h"

namespace corvane {

namespace {

// A sorted list box keeps its entries in order without regard to letter case.
void AddSorted(QComboBox* combo, const char* text) {
  const QString entry = QString::fromLatin1(text);
  int at = 0;
  while (at < combo->count() && combo->itemText(at).compare(entry, Qt::CaseInsensitive) <= 0) ++at;
  combo->insertItem(at, entry);
}

}  // namespace

MainWindow::MainWindow(WindowServices services, QWidget* parent)
    : QMainWindow(parent), services_(std::move(services)) {
  setObjectName(QStringLiteral("MainWindow"));
  // No maximize button: the layouts are fixed heights and any other size snaps back.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setWindowIcon(PictureIcon(QStringLiteral(":/corvane/app/corvane.svg"), WindowIconPixels()));

  services_.programEnd = &markedProgramEnd_;

  CreateControls();
  search_ = new SearchFeatures(*this, *Frame2, services_);
  editor_ =
      new ReferenceEditor(*this, *Frame2, *EmailType, *ExistingABList, *search_, services_, *this);
  editor_->CreateControls();
  search_->CreateControls();
  UseClassicFonts();
  SetTabOrder();
  NameMainWindowControls(*this);
  ConnectControls();
  editor_->Connect();
  search_->Connect();
  // The client area is laid out 7275 x 6525; the load sets the height it starts with.
  resize(TwipsToPixels(7275), TwipsToPixels(6525) + menuBar()->sizeHint().height());
}

MainWindow::~MainWindow() = default;

void MainWindow::CreateControls() {
  auto* client = new QWidget(this);
  client->setObjectName(QStringLiteral("Client"));
  setCentralWidget(client);

  toolbar_ = new MainToolbar(*this, *client);
  toolbar_->CreateControls();

  Frame2 = new QGroupBox(client);
  Frame2->setObjectName(QStringLiteral("Frame2"));
  Frame2->setGeometry(TwipsRect(30, 480, 7185, 1500));
  Frame2->setMouseTracking(true);
  Frame2->installEventFilter(this);

  ExistingABList = new ReferenceList(Frame2);
  ExistingABList->setObjectName(QStringLiteral("ExistingABList"));
  ExistingABList->setGeometry(TwipsRect(150, 180, 6900, 1230));
  // The right button opens the File menu instead of selecting or asking for a context menu.
  ExistingABList->setContextMenuPolicy(Qt::PreventContextMenu);
  ExistingABList->viewport()->setMouseTracking(true);
  ExistingABList->viewport()->installEventFilter(this);
  ExistingABList->installEventFilter(this);

  toolbar_->CreateTip();

  Label2 = new QLabel(QStringLiteral("Default eMail Address Type ..."), client);
  Label2->setObjectName(QStringLiteral("Label2"));
  Label2->setGeometry(TwipsRect(8880, 4020, 1425, 435));
  Label2->setWordWrap(true);

  EmailType = new QComboBox(client);
  EmailType->setObjectName(QStringLiteral("EmailType"));
  EmailType->setGeometry(TwipsRect(8880, 4470, 1395, 315));
  EmailType->setEditable(true);
  EmailType->setInsertPolicy(QComboBox::InsertAlphabetically);

  menuBar()->setNativeMenuBar(false);
  mFile = menuBar()->addMenu(QStringLiteral("&File"));
  mFile->setObjectName(QStringLiteral("mFile"));
  mFile->installEventFilter(this);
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
  new ToolsMenu(*this, services_, *ExistingABList, *menuBar());
  new HelpMenu(*this, services_, *menuBar());

  // Every command from the keyboard: the menu shows each shortcut beside its caption.
  mFileNew->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
  mFileModify->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
  mFileDelete->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
  mFileAdvanced->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
  mFileExit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  // Help has no menu item; F1 runs its toolbar command.
  auto* help = new QAction(QStringLiteral("Help"), this);
  help->setObjectName(QStringLiteral("HelpKey"));
  help->setShortcut(QKeySequence(Qt::Key_F1));
  help->setShortcutContext(Qt::WindowShortcut);
  addAction(help);
  connect(help, &QAction::triggered, this, [this] { RunCommand(kHelpCommand); });
}

void MainWindow::UseClassicFonts() {
  // Frame2's bold face is its own, not its controls': each of them keeps the weight it has
  // now, explicitly, so the frame's font does not reach them.
  for (QWidget* control : Frame2->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    QFont own = control->font();
    own.setWeight(own.weight());
    control->setFont(own);
  }
  QFont frame = Frame2->font();
  frame.setBold(true);
  Frame2->setFont(frame);
}

void MainWindow::ConnectControls() {
  connect(toolbar_, &MainToolbar::commandClicked, this,
          [this](int command) { RunCommand(command); });
  connect(mFileNew, &QAction::triggered, this, [this] { RunCommand(kNewCommand); });
  connect(mFileModify, &QAction::triggered, this, [this] { RunCommand(kModifyCommand); });
  connect(mFileDelete, &QAction::triggered, this, [this] { RunCommand(kDeleteCommand); });
  connect(mFileAdvanced, &QAction::triggered, this, [this] {
    RunCommand(kModifyCommand);
    RunCommand(kAdvancedCommand);
  });
  connect(mFileExit, &QAction::triggered, this, [this] { RunCommand(kCloseCommand); });
  connect(mFile, &QMenu::aboutToHide, this, [this] { listPopupOpen_ = false; });
  connect(ExistingABList, &QAbstractItemView::doubleClicked, this,
          [this] { RunCommand(kModifyCommand); });
}

void MainWindow::SetTabOrder() {
  std::vector<QWidget*> chain = {ExistingABList, EmailType};
  for (QWidget* control : editor_->TabOrder()) chain.push_back(control);
  for (QWidget* control : search_->TabOrder()) chain.push_back(control);
  for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
    if (chain[i] && chain[i + 1]) setTabOrder(chain[i], chain[i + 1]);
  }
  // The layouts clip Frame2 and EmailType lies beyond the right edge: Tab only ever moves
  // among the controls the current layout shows.
  new VisibleFocusChain(*this, std::move(chain));
}

void MainWindow::Load() {
  AppState& state = State();
  state.Loading = true;
  state.AppTitle = kAppTitle;
  RecordBaseGeometry();
  CenterForm(*this);
  setWindowTitle(ToQt(state.AppTitle));
  for (const char* type : {"Compuserve", "SMTP", "FAX", "MSN"}) AddSorted(EmailType, type);
  if (!ExistingABList->LoadAllABs(services_)) return;
  search_->Load();
  if (ExistingABList->count() > 0) {
    ExistingABList->SelectListEntry(0);
  } else {
    state.WizardPage = -1;
    ShowWizard(-1);
    if (programEnded_) return;
  }
  state.Loading = false;
}

void MainWindow::RunCommand(int command) {
  if (ExistingABList->count() == 0 && command != kNewCommand) return;
  toolbar_->HideToolTip();
  layout_.IgnoreNextResize = true;
  switch (command) {
    case kModifyCommand:
      ExpandForEdit();
      break;
    case kDeleteCommand:
      ExistingABList->RemoveNimbraRef(services_);
      break;
    case kCloseCommand:
      close();
      break;
    case kAdvancedCommand:
      ExpandForAdvanced();
      break;
    case kNewCommand:
      State().WizardPreference = services_.references.ReadWizardPreference();
      if (State().WizardPreference == "Yes") {
        State().WizardPage = 5;
        ShowWizard(5);
      } else {
        editor_->NewReferenceInPanel();
      }
      break;
    case kHelpCommand:
      State().WizardPage = -1;
      ShowWizard(-1);
      break;
    default:
      break;
  }
}

void MainWindow::ShowWizard(int16_t startPage) {
  State().WizardPage = startPage;
  const FocusReturn focusBack(*this);
  const std::unique_ptr<AddWizard> wizard = CreateWizard();
  RunModal(services_, *wizard);
}

std::unique_ptr<AddWizard> MainWindow::CreateWizard() {
  auto wizard = std::make_unique<AddWizard>(*this, services_, *ExistingABList);
  connect(wizard.get(), &AddWizard::pathChosen, editor_, &ReferenceEditor::MirrorPath);
  connect(wizard.get(), &AddWizard::descriptionTyped, editor_, &ReferenceEditor::MirrorDescription);
  return wizard;
}

MessageAnswer MainWindow::Message(const QString& text, MessageIcon icon, MessageButtons buttons) {
  return ShowMessage(*this, services_, text, icon, buttons);
}

bool MainWindow::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::WindowActivate:
      // Activation from another program is no activation of this program's windows; the
      // first one, a return from one of our own windows and the one after the program
      // showed the window again are.
      if (!activatedBefore_ || activationFromOwnWindow_) {
        activatedBefore_ = true;
        activationFromOwnWindow_ = false;
        try {
          if (services_.registration) services_.registration->RegisterProviderService();
        } catch (const std::exception& error) {
          if (!registrationFaultShown_) {
            registrationFaultShown_ = true;
            Message(ToQt(error.what()), MessageIcon::Information);
          }
        }
      }
      break;
    case QEvent::WindowDeactivate: {
      const QWidget* next = QApplication::activeWindow();
      if (next && next != this) activationFromOwnWindow_ = true;
      break;
    }
    case QEvent::Hide:
      // Hidden by the program (a layout change), not minimized by the user.
      if (activatedBefore_ && !event->spontaneous()) activationFromOwnWindow_ = true;
      break;
    default:
      break;
  }
  return QMainWindow::event(event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // Every change was written when it was made; closing only ends the program, which the
  // application does when its last window closes.
  event->accept();
  QMainWindow::closeEvent(event);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  // Filters are installed while the controls are made; events before then are not ours.
  if (!ExistingABList || !mFile) return QMainWindow::eventFilter(watched, event);
  if (watched == ExistingABList->viewport() || watched == ExistingABList) {
    if (ListMouseEvent(event)) return true;
    if (watched == ExistingABList && type == QEvent::KeyPress && ListKeyPress(event)) return true;
  } else if (watched == mFile) {
    // Items of the menu that popped up over the list are chosen with the left button only.
    if (listPopupOpen_ && type == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) {
      return true;
    }
  } else if (watched == Frame2) {
    if (type == QEvent::MouseMove) {
      // Only the background: a move over a label inside arrives here by propagation.
      const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
      if (!Frame2->childAt(at)) toolbar_->ForgetToolTip();
    } else if (type == QEvent::MouseButtonDblClick) {
      const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
      if (!Frame2->childAt(at)) {
        ToggleTallLayout();
        return true;
      }
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

bool MainWindow::ListMouseEvent(QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseMove:
      toolbar_->HideTip();
      return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() != Qt::RightButton) return false;
      // The list's selection stays as it is; the menu opens with its left edge at the pointer.
      listPopupOpen_ = true;
      mFile->popup(mouse->globalPosition().toPoint());
      return true;
    }
    case QEvent::MouseButtonRelease:
      return static_cast<QMouseEvent*>(event)->button() == Qt::RightButton;
    default:
      return false;
  }
}

bool MainWindow::ListKeyPress(QEvent* event) {
  const auto* key = static_cast<QKeyEvent*>(event);
  if (key->modifiers() & ~Qt::KeypadModifier) return false;
  switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      RunCommand(kModifyCommand);
      return true;
    case Qt::Key_Delete:
      RunCommand(kDeleteCommand);
      return true;
    default:
      return false;
  }
}

}  // namespace corvane
