#pragma once

// The windows reach message boxes, the file dialog and keystroke injection only through
// these interfaces, so that tests can script every modal answer.

#include <QPointer>
#include <QString>
#include <optional>

class QFileDialog;
class QWidget;

namespace corvane {

enum class MessageIcon { Critical, Question, Information };
enum class MessageButtons { Ok, YesNo };
enum class MessageAnswer { Ok, Yes, No };

class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;
  // A modal message box; returns when the user has answered.
  virtual MessageAnswer Show(QWidget* parent, const QString& title, const QString& text,
                             MessageIcon icon, MessageButtons buttons) = 0;
};

// The settings of the common file dialog, in the terms the windows set them.
struct FileDialogRequest {
  bool cancelIsFailure = false;  // a cancel is reported as no result
  QString filter;                // "Description|pattern"
  QString initialFolder;         // empty: the dialog's own default
  QString title;
  QString defaultExtension;  // ".isd"
  QString fileName;          // initial file name
  bool saveStyle = false;    // false: open style
};

class FileDialogs {
 public:
  virtual ~FileDialogs() = default;
  // The chosen file with its full path, or nothing when the user cancelled or it failed.
  virtual std::optional<QString> Ask(QWidget* parent, const FileDialogRequest& request) = 0;
  // Readies the dialog for a first opening like request, at a moment when the program has
  // nothing else to do, so that the opening itself is quick. Changes nothing the user sees.
  virtual void Prepare(QWidget* parent, const FileDialogRequest& request) {
    (void)parent;
    (void)request;
  }
};

class KeySender {
 public:
  virtual ~KeySender() = default;
  // Queues a Tab keystroke for window; it moves the focus once the running handler returns.
  virtual void QueueTab(QWidget* window) = 0;
};

// Real implementations on Qt.
class QtMessageBoxes : public MessageBoxes {
 public:
  MessageAnswer Show(QWidget* parent, const QString& title, const QString& text, MessageIcon icon,
                     MessageButtons buttons) override;
};

// One dialog for all openings, as a program has one common dialog control: building Qt's
// file dialog (its widgets, its file system model, its icons) costs far more than showing it
// again, so it is built once, by Prepare or else at the first opening, and set up afresh
// from each request. On the windows platform each opening shows the system's own common
// dialog instead, owned by the asking window (file_dialog_win32.cpp).
class QtFileDialogs : public FileDialogs {
 public:
  QtFileDialogs();
  ~QtFileDialogs() override;
  std::optional<QString> Ask(QWidget* parent, const FileDialogRequest& request) override;
  void Prepare(QWidget* parent, const FileDialogRequest& request) override;

 private:
  QFileDialog* DialogFor(QWidget* parent, const FileDialogRequest& request);
  QPointer<QFileDialog> dialog_;
  QPointer<QWidget> owner_;  // the window the dialog was built for
};

// True while the system's own file dialog is open (Windows), a modal window that Qt does
// not know of: nothing may take the activation from it meanwhile.
bool SystemFileDialogOpen();

class QtKeySender : public KeySender {
 public:
  void QueueTab(QWidget* window) override;
};

}  // namespace corvane
