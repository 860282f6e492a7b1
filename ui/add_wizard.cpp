#include "ui/add_wizard.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSvgRenderer>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <iterator>

#include "platform/qt/text_codec.h"
#include "store/reference_rules.h"
#include "ui/accessible_names.h"
#include "ui/focus_chain.h"
#include "ui/look.h"
#include "ui/reference_rules_qt.h"
#include "ui/twips.h"
#include "ui/window_services.h"
#include "ui/wizard/page_texts.h"

namespace corvane {

namespace {

constexpr int kPages = 11;
constexpr int kLastPage = kPages - 1;

// The wizard's faces are its own, whatever the application's: page 0's body and the field
// label of page 7 lose their last line in any face wider than these.
QFont WizardFont(double pointSize, bool bold) {
  return ClassicFont(QStringLiteral("Liberation Sans"), pointSize, bold);
}

void SetColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour) {
  QPalette palette = widget->palette();
  palette.setColor(role, colour);
  widget->setPalette(palette);
}

void SetBackground(QWidget* widget, const QColor& colour) {
  SetColour(widget, QPalette::Window, colour);
  widget->setAutoFillBackground(true);
}

// Drawn for the screen's pixels, not the layout's: at 200 % a picture drawn at its laid-out
// size would be stretched and blurred.
QPixmap RenderPicture(const QString& resource, QSize size, qreal pixelRatio) {
  QPixmap pixmap(size * pixelRatio);
  pixmap.setDevicePixelRatio(pixelRatio);
  pixmap.fill(Qt::transparent);
  QSvgRenderer renderer(resource);
  QPainter painter(&pixmap);
  renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
  return pixmap;
}

// Keys that the dialog acts on rather than the text box: they must pass the path's key
// filter so that Tab moves on and Enter presses the default button.
bool IsDialogKey(int key) {
  return key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Return ||
         key == Qt::Key_Enter || key == Qt::Key_Escape;
}

// A key press that types a character into a text box. Backspace and the control letters
// (paste, cut, undo) count: on Windows they arrive as characters too, and the path must
// only ever come from Browse. Otherwise only a printable character counts: under X11 Delete
// carries the text "\x7f", and it, the arrows, Home and End must still act on the text.
bool TypesCharacter(const QKeyEvent& key) {
  if (IsDialogKey(key.key())) return false;
  if (key.key() == Qt::Key_Backspace) return true;
  if ((key.modifiers() & Qt::ControlModifier) && key.key() >= Qt::Key_A && key.key() <= Qt::Key_Z) {
    return true;
  }
  const QString text = key.text();
  return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isPrint(); });
}

// The middle button pastes the X selection into a text box on release.
bool IsMiddleButton(const QEvent& event) {
  switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
      return static_cast<const QMouseEvent&>(event).button() == Qt::MiddleButton;
    default:
      return false;
  }
}

}  // namespace

AddWizard::AddWizard(QWidget& owner, WindowServices& services, ListedReferences& list)
    : QDialog(&owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      owner_(owner),
      services_(services),
      list_(list) {
  setObjectName(QStringLiteral("AddWizard"));
  setModal(true);
  // The owner's dialog for the window manager, which then keeps it above its owner and
  // minimizes and restores the two together. At the first start the owner is not shown yet.
  if (QWindow* ownerWindow = owner.windowHandle()) {
    winId();
    windowHandle()->setTransientParent(ownerWindow);
  }
  setFont(WizardFont(8.25, false));
  setFixedSize(TwipsToPixels(6945), TwipsToPixels(4095));
  // A fixed place from the screen's top left, not centred on the main window: a moved
  // dialog keeps its place when shown.
  QScreen* screen = owner.screen() ? owner.screen() : QGuiApplication::primaryScreen();
  const QPoint origin = screen ? screen->geometry().topLeft() : QPoint();
  move(origin + QPoint(TwipsToPixels(1170), TwipsToPixels(2070)));
  CreateControls();
  Load();
}

AddWizard::~AddWizard() = default;

AppState& AddWizard::State() { return services_.state; }
WindowServices& AddWizard::Services() { return services_; }

void AddWizard::CreateControls() {
  auto picture = [this](const char* name, const char* resource, double top) {
    auto* label = new QLabel(this);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(TwipsRect(80, top, 1710, 1710));
    label->setPixmap(
        RenderPicture(QString::fromLatin1(resource), label->size(), label->devicePixelRatioF()));
    return label;
  };
  Picture2 = picture("Picture2", ":/wizard/picture2.svg", 30);
  Picture1 = picture("Picture1", ":/wizard/picture1.svg", 1770);

  FramePlace = new QGroupBox(this);
  FramePlace->setObjectName(QStringLiteral("FramePlace"));
  FramePlace->setGeometry(TwipsRect(2070, -60, 4785, 3555));
  FramePlace->hide();

  for (int page = 0; page < kPages; ++page) CreatePage(page);
  CreatePageControls();

  auto button = [this](const char* name, const char* caption, QRect place) {
    auto* control = new QPushButton(QString::fromLatin1(caption), this);
    control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(place);
    return control;
  };
  Command3 = button("Command3", "Cancel", TwipsRect(90, 3660, 1005, 315));
  NormalFeatures =
      new QCheckBox(QStringLiteral("I Would Prefer the standard features of Corvane"), this);
  NormalFeatures->setObjectName(QStringLiteral("NormalFeatures"));
  NormalFeatures->setGeometry(TwipsRect(1320, 3780, 3795, 195));
  NormalFeatures->hide();
  BackButton = button("BackButton", "<- Back", TwipsRect(5250, 3690, 800, 315));
  NextButton = button("NextButton", "Next ->", TwipsRect(6060, 3690, 800, 315));
  Tellum = button("Tellum", "Tellum", TwipsRect(1800, 3420, 855, 315));
  Tellum->hide();

  connect(NextButton, &QPushButton::clicked, this, &AddWizard::NextStep);
  connect(BackButton, &QPushButton::clicked, this, &AddWizard::BackStep);
  connect(Tellum, &QPushButton::clicked, this, &AddWizard::FillPageTexts);
  connect(BrosweTB, &QPushButton::clicked, this, &AddWizard::Browse);
  connect(Command3, &QPushButton::clicked, this, &AddWizard::Cancel);
  connect(AddService, &QPushButton::clicked, this, &AddWizard::AddServiceNow);

  // NextButton follows the page's own controls: when a step hides the frame holding the
  // focus, the focus moves on to it, so Enter keeps stepping forward rather than back.
  QWidget* order[] = {BrosweTB,
                      TBPath,
                      DisplayName,
                      eMailField,
                      ABDisplayNameFormat[0],
                      ABDisplayNameFormat[1],
                      AddService,
                      NextButton,
                      BackButton,
                      Command3,
                      NormalFeatures};
  for (std::size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);
  NameWizardControls(*this);
}

void AddWizard::CreatePage(int page) {
  auto* frame = new QGroupBox(this);
  frame->setObjectName(QStringLiteral("Frame(%1)").arg(page));
  frame->setGeometry(FramePlace->x(), FramePlace->y(), TwipsToPixels(4780), TwipsToPixels(3555));
  frame->hide();
  Frame[page] = frame;

  const bool narrowTop = page == 1 || page == 2;
  auto label = [&](const char* name, QRect place, const QFont& font) {
    auto* control = new QLabel(frame);
    control->setObjectName(QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(page));
    control->setGeometry(place);
    control->setFont(font);
    control->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return control;
  };
  const double headerWidth = page == kLastPage ? 3405 : narrowTop ? 4005 : 4275;
  Header[page] = label("Header", TwipsRect(150, 180, headerWidth, 285), WizardFont(9.75, true));
  SubHdr[page] =
      label("SubHdr", TwipsRect(300, 450, narrowTop ? 4050 : 4440, 285), WizardFont(8.25, true));
  SetColour(SubHdr[page], QPalette::WindowText,
            page == kLastPage ? QColor(128, 0, 0) : QColor(0, 0, 128));

  static constexpr double kBodyHeights[kPages] = {2620, 2620, 2620, 2620, 2620, 1455,
                                                  1455, 1785, 1125, 2265, 2175};
  BigLabel[page] = label("BigLabel", TwipsRect(150, 840, 4455, kBodyHeights[page]), font());
  BigLabel[page]->setWordWrap(true);

  if (page == kLastPage) {
    const QColor lightYellow(255, 255, 192);
    SetBackground(frame, lightYellow);
    SetBackground(Header[page], lightYellow);
    SetBackground(SubHdr[page], lightYellow);
    SetBackground(BigLabel[page], lightYellow);
  }
}

void AddWizard::CreatePageControls() {
  auto label = [](QWidget* frame, const char* name, const char* caption, QRect place) {
    auto* control = new QLabel(QString::fromLatin1(caption), frame);
    control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(place);
    control->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    control->setWordWrap(true);
    return control;
  };
  auto textBox = [](QWidget* frame, const char* name, QRect place) {
    auto* control = new QLineEdit(frame);
    control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(place);
    return control;
  };

  Label6 = label(Frame[5], "Label6", "Location of your Nimbra32 Phonebook file ...",
                 TwipsRect(150, 2640, 3375, 285));
  BrosweTB = new QPushButton(QStringLiteral("Browse"), Frame[5]);
  BrosweTB->setObjectName(QStringLiteral("BrosweTB"));
  BrosweTB->setGeometry(TwipsRect(3840, 2580, 765, 285));
  TBPath = textBox(Frame[5], "TBPath", TwipsRect(150, 2910, 4455, 315));
  TBPath->installEventFilter(this);

  Label1 = label(Frame[6], "Label1", "Descriptive Reference to the Phonebook ...",
                 TwipsRect(150, 2550, 3465, 285));
  DisplayName = textBox(Frame[6], "DisplayName", TwipsRect(150, 2820, 4455, 315));
  DisplayName->installEventFilter(this);

  Label3 =
      label(Frame[7], "Label3", "Telephone Number Field [1-20] Containing Electronic Address ...",
            TwipsRect(150, 2850, 2355, 465));
  eMailField = textBox(Frame[7], "eMailField", TwipsRect(2640, 2880, 435, 315));

  Label5 = label(Frame[8], "Label5", "Display Name As ...", TwipsRect(150, 2850, 1695, 195));
  ABDisplayNameFormat[0] = new QRadioButton(QStringLiteral("Last, First"), Frame[8]);
  ABDisplayNameFormat[0]->setObjectName(QStringLiteral("ABDisplayNameFormat(0)"));
  ABDisplayNameFormat[0]->setGeometry(TwipsRect(1710, 2850, 1005, 225));
  ABDisplayNameFormat[0]->setChecked(true);
  ABDisplayNameFormat[1] = new QRadioButton(QStringLiteral("First, Last"), Frame[8]);
  ABDisplayNameFormat[1]->setObjectName(QStringLiteral("ABDisplayNameFormat(1)"));
  ABDisplayNameFormat[1]->setGeometry(TwipsRect(2850, 2850, 1035, 225));

  AddService = new QPushButton(QStringLiteral("Add This Service Now"), Frame[kLastPage]);
  AddService->setObjectName(QStringLiteral("AddService"));
  AddService->setGeometry(TwipsRect(690, 3150, 3435, 315));
  AddService->hide();
}

void AddWizard::ShowPageFrame(int page) {
  if (page < 0 || page >= kPages) return;
  Frame[page]->move(FramePlace->pos());
  Frame[page]->show();
  Frame[page]->raise();
}

void AddWizard::HidePageFrame(int page) {
  if (page >= 0 && page < kPages) Frame[page]->hide();
}

void AddWizard::Load() {
  State().Loading = true;
  ParagraphBreak = QStringLiteral("\r\n\r\n");
  PageCount = kPages;
  for (int page = 0; page < PageCount; ++page) HidePageFrame(page);
  NormalFeatures->setVisible(State().WizardPreference == "Yes");
  NormalFeatures->setChecked(false);
  BackButton->setEnabled(false);
  NextButton->setEnabled(false);
  NextStep();
  State().Loading = false;
}

void AddWizard::NextStep() {
  int16_t& current = State().WizardPage;
  if (current >= 0) HidePageFrame(current);
  if (current == PageCount - 1) {
    // Next on the last page. A refused write leaves the user on it to try again or cancel.
    if (!Finish()) {
      ShowPageFrame(current);
      FillPageTexts();
    }
    return;
  }
  const int page = ++current;
  if (page > 0) BackButton->setEnabled(true);
  NextButton->setEnabled(true);
  NextButton->setDefault(true);
  ShowPageFrame(page);

  switch (page) {
    case 2:
    case 3:
      NextStep();
      FillPageTexts();
      return;
    case 6:
      if (TBPath->text().isEmpty()) {
        BackStep();
        return;
      }
      if (!State().Loading) DisplayName->setFocus();
      FillPageTexts();
      return;
    case 7: {
      const QString description = DisplayName->text();
      if (description.isEmpty()) {
        BackStep();
        DisplayName->setFocus();
        return;
      }
      if (ListedRow(list_.ListedNames(), description) >= 0) {
        Message(QStringLiteral("This description has already been used."),
                MessageIcon::Information);
        BackStep();
        DisplayName->setFocus();
        return;
      }
      const std::string problem = ReferenceStore::NameProblem(FromQt(description));
      if (!problem.empty()) {
        Message(QStringLiteral("This description cannot be used.\n\n") + ToQt(problem),
                MessageIcon::Critical);
        BackStep();
        DisplayName->setFocus();
        return;
      }
      eMailField->setFocus();
      FillPageTexts();
      return;
    }
    case 8: {
      if (!IsTelephoneFieldNumber(FromQt(eMailField->text()))) {
        BackStep();
        eMailField->setFocus();
        return;
      }
      FillPageTexts();
      return;
    }
    case kLastPage:
      NextButton->setText(QStringLiteral("Finish"));
      if (list_.ListedNames().isEmpty()) {
        AddService->show();
        FillPageTexts();
      } else if (!Finish()) {
        BackStep();
      }
      return;
    default:
      FillPageTexts();
      return;
  }
}

void AddWizard::BackStep() {
  int16_t& current = State().WizardPage;
  if (current >= 0) HidePageFrame(current);
  const int page = --current;
  BackButton->setEnabled(true);
  NextButton->setEnabled(true);
  if (page == 0) BackButton->setEnabled(false);
  ShowPageFrame(page);
  if (page == 2 || page == 3) BackStep();
  FillPageTexts();
}

void AddWizard::FillPageTexts() {
  const int page = State().WizardPage;
  const std::optional<wizard::PageTexts> texts = wizard::TextsForPage(page, ParagraphBreak);
  if (!texts) return;
  setWindowTitle(texts->caption);
  Header[page]->setText(texts->header);
  SubHdr[page]->setText(texts->subHeader);
  // A label shows CR LF as one line break, so each paragraph break reads as one blank line
  // and the caption keeps the text exactly as built.
  BigLabel[page]->setText(texts->body);
  // A screen reader announces the page by its header.
  Frame[page]->setAccessibleName(texts->header);
  Frame[page]->setAccessibleDescription(texts->subHeader);
}

bool AddWizard::Finish() {
  const QString description = DisplayName->text();
  const std::string name = FromQt(description);
  const std::string field = StoredEmailField(FromQt(eMailField->text()));
  const std::string format = DisplayNameFormatCode(ABDisplayNameFormat[1]->isChecked());
  try {
    Services().references.WriteWizardReference(name, FromQt(TBPath->text()), field, format);
  } catch (const StoreError& error) {
    Message(QStringLiteral("The reference could not be saved.\n\n") + ToQt(error.what()),
            MessageIcon::Critical);
    return false;
  }
  // The path of CurrentReference stays that of the reference last loaded into the editor.
  ReferenceSettings& current = State().CurrentReference;
  current.DisplayName = name;
  current.EmailType = kEmailTypeSmtp;
  current.EmailField = field;
  current.DisplayNameFormat = format;
  // Appended without selecting: a selection would load the reference into the editor.
  list_.AppendReference(description);
  CloseWizard(QDialog::Accepted);
  return true;
}

void AddWizard::Browse() {
  std::optional<QString> chosen;
  {
    const FocusReturn focusBack(*this);
    chosen = Services().fileDialogs.Ask(this, PhonebookFileRequest(Services().references, false));
  }
  if (!chosen) return;
  emit pathChosen(*chosen);
  TBPath->setText(*chosen);
}

void AddWizard::Cancel() {
  WritePreference();
  if (list_.ListedNames().isEmpty()) {
    // Nothing to go back to: the program ends here, without the ordinary close. Should
    // the end return (a test's does), the modal loop still ends, unloading nothing, so
    // that the opener gets back control and can see the program is ending.
    Services().programEnd->EndProgram();
    QDialog::done(QDialog::Rejected);
    return;
  }
  CloseWizard(QDialog::Rejected);
}

void AddWizard::AddServiceNow() {
  std::string error;
  if (Services().programs.StartMailControlPanel(error)) {
    AddService->hide();
    return;
  }
  Message(QStringLiteral("Sorry, we could not start your Messaging System."),
          MessageIcon::Information);
}

void AddWizard::reject() {}

void AddWizard::CloseWizard(int result) {
  WritePreference();
  QDialog::done(result);
}

void AddWizard::WritePreference() {
  try {
    Services().references.WriteWizardPreference(NormalFeatures->isChecked() ? "No" : "Yes");
  } catch (const StoreError& error) {
    if (preferenceFailureShown_) return;
    preferenceFailureShown_ = true;
    Message(QStringLiteral("Your choice of features could not be saved.\n\n") + ToQt(error.what()),
            MessageIcon::Critical);
  }
}

MessageAnswer AddWizard::Message(const QString& text, MessageIcon icon) {
  const FocusReturn focusBack(*this);
  return Services().messages.Show(this, ToQt(State().AppTitle), text, icon, MessageButtons::Ok);
}

void AddWizard::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() != QEvent::WindowStateChange || !isMinimized()) return;
  // While the modal wizard is open nothing else of the program can be used, and without a
  // task bar nothing would bring a minimized wizard back, nor its owner, which the window
  // manager minimizes with its dialog: both come back at once.
  QTimer::singleShot(0, this, [this] {
    if (owner_.isVisible() && owner_.isMinimized()) owner_.showNormal();
    if (!isVisible()) return;
    showNormal();
    raise();
    activateWindow();
  });
}

bool AddWizard::eventFilter(QObject* watched, QEvent* event) {
  if (watched == TBPath) {
    if (event->type() == QEvent::KeyPress && TypesCharacter(*static_cast<QKeyEvent*>(event))) {
      return true;
    }
    if (event->type() == QEvent::InputMethod) return true;
    if (IsMiddleButton(*event)) return true;
  } else if (watched == DisplayName && event->type() == QEvent::FocusOut) {
    emit descriptionTyped(DisplayName->text());
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace corvane
