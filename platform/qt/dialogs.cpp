#include "platform/qt/dialogs.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDir>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMessageBox>
#include <QSpacerItem>
#include <QStyle>
#include <algorithm>

namespace corvane {

namespace {

// A message box is as wide as its text and buttons need, and the frame cuts the title to
// what fits: a short message showed its title as "Corv... v1.1" under a window manager that
// draws the frame. The box is made at least as wide as the whole title in the title bar's
// face set bold, as window managers draw it, with room for the frame's icon, three buttons
// and the gaps at either end, each a title bar's height.
void MakeRoomForTitle(QMessageBox& box) {
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (!grid || box.windowTitle().isEmpty()) return;
  QFont face = QApplication::font("QMdiSubWindowTitleBar");
  face.setBold(true);
  const QFontMetrics title(face);
  const int bar =
      std::max(box.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &box), title.height());
  const int needs = title.horizontalAdvance(box.windowTitle()) + 6 * bar;
  grid->addItem(new QSpacerItem(needs, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                grid->rowCount(), 0, 1, grid->columnCount());
}

}  // namespace

MessageAnswer QtMessageBoxes::Show(QWidget* parent, const QString& title, const QString& text,
                                   MessageIcon icon, MessageButtons buttons) {
  QMessageBox box(parent);
  box.setWindowTitle(title);
  box.setText(text);
  // Announced with its text, not only its title.
  box.setAccessibleName(title);
  box.setAccessibleDescription(text);
  switch (icon) {
    case MessageIcon::Critical:
      box.setIcon(QMessageBox::Critical);
      break;
    case MessageIcon::Question:
      box.setIcon(QMessageBox::Question);
      break;
    case MessageIcon::Information:
      box.setIcon(QMessageBox::Information);
      break;
  }
  MakeRoomForTitle(box);
  if (buttons == MessageButtons::YesNo) {
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes ? MessageAnswer::Yes : MessageAnswer::No;
  }
  box.setStandardButtons(QMessageBox::Ok);
  box.exec();
  return MessageAnswer::Ok;
}

namespace {

// "Description|pattern" becomes Qt's "Description (pattern)"; a description that already
// ends in the pattern in brackets is taken as it is.
QString QtFilter(const QString& filter) {
  const qsizetype bar = filter.indexOf(u'|');
  if (bar < 0) return filter;
  const QString description = filter.left(bar);
  const QString pattern = filter.mid(bar + 1);
  return description.contains(u'(') ? description
                                    : description + QStringLiteral(" (") + pattern + u')';
}

// The file name box's completer shows its list of matching names in a window of its own,
// which a Return in the box with the list open leaves on the screen when the dialog closes:
// over the asking window, taking the user's next click.
void HideCompleterLists(const QFileDialog& dialog) {
  for (const QCompleter* completer : dialog.findChildren<QCompleter*>()) {
    if (QAbstractItemView* list = completer->popup(); list && list->isVisible()) list->hide();
  }
}

// The system's own dialog where the windows are the system's; Qt's elsewhere (the offscreen
// platform of the tests).
bool SystemDialogs() {
#ifdef Q_OS_WIN
  return QGuiApplication::platformName() == QLatin1String("windows");
#else
  return false;
#endif
}

}  // namespace

#ifdef Q_OS_WIN
// file_dialog_win32.cpp: the system's own dialog, without a Qt window of its own.
std::optional<QString> AskSystemFileDialog(QWidget* parent, const FileDialogRequest& request);
#else
bool SystemFileDialogOpen() { return false; }
#endif

QtFileDialogs::QtFileDialogs() = default;

QtFileDialogs::~QtFileDialogs() { delete dialog_; }

QFileDialog* QtFileDialogs::DialogFor(QWidget* parent, const FileDialogRequest& request) {
  if (!dialog_) {
    dialog_ = new QFileDialog(parent);
    owner_ = parent;
  } else if (dialog_->parentWidget() != parent) {
    dialog_->setParent(parent, dialog_->windowFlags());
  }
  QFileDialog* dialog = dialog_;
  // Every setting comes from the request, none from an earlier opening.
  dialog->setWindowTitle(request.title);
  if (!request.initialFolder.isEmpty()) dialog->setDirectory(request.initialFolder);
  dialog->setNameFilter(QtFilter(request.filter));
  dialog->setAcceptMode(request.saveStyle ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog->setFileMode(request.saveStyle ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  // The save style picks the phonebook the reference points at; nothing is written to it,
  // so there is nothing to ask about replacing it.
  dialog->setOption(QFileDialog::DontConfirmOverwrite);
  QString suffix = request.defaultExtension;
  if (suffix.startsWith(u'.')) suffix.remove(0, 1);
  dialog->setDefaultSuffix(suffix);
  dialog->selectFile(request.fileName);
  return dialog;
}

void QtFileDialogs::Prepare(QWidget* parent, const FileDialogRequest& request) {
  // The system builds its dialog at each opening; there is nothing to ready.
  if (SystemDialogs()) return;
  QFileDialog* dialog = DialogFor(parent, request);
  // Its window and one drawing of it, off the screen: what the first showing would do.
  dialog->winId();
  dialog->grab();
}

std::optional<QString> QtFileDialogs::Ask(QWidget* parent, const FileDialogRequest& request) {
#ifdef Q_OS_WIN
  if (SystemDialogs()) return AskSystemFileDialog(parent, request);
#endif
  QFileDialog* dialog = DialogFor(parent, request);
  const QPointer<QFileDialog> alive(dialog);
  const int result = dialog->exec();
  // Its parent may have gone while it was open.
  if (!alive) return std::nullopt;
  HideCompleterLists(*dialog);
  const QStringList chosen = dialog->selectedFiles();
  // Back to the window it was built for: a parent that is destroyed after its one use (the
  // wizard) would take the dialog with it.
  if (owner_ && dialog->parentWidget() != owner_) dialog->setParent(owner_, dialog->windowFlags());
  if (result != QDialog::Accepted || chosen.isEmpty()) return std::nullopt;
  // Qt answers with forward slashes everywhere; the path is stored for readers that expect
  // the system's own form (backslashes on Windows).
  return QDir::toNativeSeparators(chosen.first());
}

void QtKeySender::QueueTab(QWidget* window) {
  QWidget* target = window ? window : QApplication::activeWindow();
  if (!target) return;
  // Posted, not sent: it takes effect after the running handler has returned. The focus
  // widget receives it so that the ordinary tab-order handling moves the focus.
  QWidget* focus = target->focusWidget() ? target->focusWidget() : target;
  QCoreApplication::postEvent(focus, new QKeyEvent(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier));
  QCoreApplication::postEvent(focus,
                              new QKeyEvent(QEvent::KeyRelease, Qt::Key_Tab, Qt::NoModifier));
}

}  // namespace corvane
