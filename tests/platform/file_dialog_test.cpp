// The one file dialog that serves every opening: each opening shows exactly what its request
// asks for, whatever the one before asked, and a window that borrows it does not take it along
// when it goes.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "platform/qt/dialogs.h"

namespace corvane {
namespace {

// Opens one shared file dialog again and again and compares what it shows with each request. Ask
// does not return until the dialog closes, so Open queues a timer first; it fires inside the
// dialog's own event loop, copies the visible state into this struct and calls answer, which
// closes the dialog and lets Ask return. The dialog pointer is kept to tell whether later openings
// use the same object. The fixture supplies the owner window, a phonebook file and a second
// folder.
struct Shown {
  QFileDialog* dialog = nullptr;
  QString title, filter, suffix, folder, typedName;
  QFileDialog::AcceptMode acceptMode = QFileDialog::AcceptOpen;
  QFileDialog::FileMode fileMode = QFileDialog::AnyFile;
};

// Opens the dialog for request; once it is open, notes what it shows and lets answer close it.
Shown Open(QtFileDialogs& dialogs, QWidget* parent, const FileDialogRequest& request,
           const std::function<void(QFileDialog*)>& answer, std::optional<QString>* result) {
  Shown shown;
  // A dialog left open would hang the test: it is closed after a while, failing.
  QTimer watchdog;
  watchdog.setSingleShot(true);
  QObject::connect(&watchdog, &QTimer::timeout, [] {
    // The topmost window may be a message box that came up over the dialog, so its text goes into
    // the failure to show what was being asked.
    QWidget* open = QApplication::activeModalWidget();
    const auto* box = qobject_cast<QMessageBox*>(open);
    ADD_FAILURE() << "a window was still open: " << (open ? open->metaObject()->className() : "")
                  << " " << (box ? box->text().toStdString() : std::string());
    if (open) open->close();
  });
  // Ten seconds, counted in the same event loop as the dialog. The timer is local, so it goes when
  // Open returns and cannot fire during a later opening.
  watchdog.start(10000);
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    // A failed ASSERT leaves only this lambda: answer is then not called, and the watchdog has to
    // close whatever is open.
    ASSERT_NE(dialog, nullptr);
    shown.dialog = dialog;
    shown.title = dialog->windowTitle();
    shown.filter = dialog->selectedNameFilter();
    shown.suffix = dialog->defaultSuffix();
    shown.folder = dialog->directory().absolutePath();
    shown.acceptMode = dialog->acceptMode();
    shown.fileMode = dialog->fileMode();
    // The dialog gives full paths; only the last part is kept, as the folder is checked on its
    // own.
    if (!dialog->selectedFiles().isEmpty())
      shown.typedName = QFileInfo(dialog->selectedFiles().first()).fileName();
    answer(dialog);
  });
  *result = dialogs.Ask(parent, request);
  return shown;
}

class FileDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    // The file is empty but has to exist, because the open style accepts existing files only.
    QFile phonebook(folder_.filePath(QStringLiteral("~phone.isd")));
    ASSERT_TRUE(phonebook.open(QIODevice::WriteOnly));
    ASSERT_TRUE(QDir(folder_.path()).mkdir(QStringLiteral("other")));
  }

  FileDialogRequest Request(bool saveStyle, const QString& folder) const {
    FileDialogRequest request;
    request.cancelIsFailure = true;
    request.filter = QStringLiteral("Nimbra Telephone Book File (~phone.isd)|~phone.isd");
    request.initialFolder = folder;
    request.title = saveStyle ? QStringLiteral("Save title") : QStringLiteral("Open title");
    // Given with its dot, while the dialog reports the suffix as "isd" without it. Likewise the
    // filter above has a part behind the bar that the dialog does not show.
    request.defaultExtension = QStringLiteral(".isd");
    request.fileName = QStringLiteral("~phone.isd");
    request.saveStyle = saveStyle;
    return request;
  }
  QString Chosen() const { return QDir(Folder()).filePath(QStringLiteral("~phone.isd")); }
  // Made absolute in the same way as the folder read from the dialog, so that the two texts can be
  // compared.
  QString Folder() const { return QDir(folder_.path()).absolutePath(); }
  QString Other() const { return QDir(folder_.filePath(QStringLiteral("other"))).absolutePath(); }

  QTemporaryDir folder_;
  QWidget window_;
};

TEST_F(FileDialogTest, EachOpeningShowsItsOwnRequestOnThePreparedDialog) {
  QtFileDialogs dialogs;
  dialogs.Prepare(&window_, Request(false, Folder()));
  // Found as a child of the window, which shows that Prepare built the dialog for it ahead of the
  // first opening.
  QFileDialog* prepared = window_.findChild<QFileDialog*>();
  ASSERT_NE(prepared, nullptr);
  EXPECT_FALSE(prepared->isVisible());

  struct Case {
    bool saveStyle;
    bool inOther;
    bool accept;
  };
  // Open, save, open, save and open again, each in another folder than the one before,
  // chosen or cancelled.
  const Case cases[] = {{false, false, true},
                        {true, true, false},
                        {false, true, false},
                        {true, false, false},
                        {false, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.saveStyle ? "save style" : "open style");
    const QString folder = c.inOther ? Other() : Folder();
    std::optional<QString> result;
    const Shown shown = Open(
        dialogs, &window_, Request(c.saveStyle, folder),
        [&](QFileDialog* dialog) {
          if (!c.accept) {
            dialog->reject();
            return;
          }
          dialog->selectFile(Chosen());
          // QFileDialog makes accept protected, so it is called by name through the meta-object.
          QMetaObject::invokeMethod(dialog, "accept");
        },
        &result);
    EXPECT_EQ(shown.dialog, prepared);
    EXPECT_EQ(shown.title,
              c.saveStyle ? QStringLiteral("Save title") : QStringLiteral("Open title"));
    EXPECT_EQ(shown.filter, QStringLiteral("Nimbra Telephone Book File (~phone.isd)"));
    EXPECT_EQ(shown.suffix, QStringLiteral("isd"));
    EXPECT_EQ(shown.folder, folder);
    EXPECT_EQ(shown.typedName, QStringLiteral("~phone.isd"));
    EXPECT_EQ(shown.acceptMode, c.saveStyle ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving may name a file that does not exist yet; opening may not.
    EXPECT_EQ(shown.fileMode, c.saveStyle ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (c.accept) {
      ASSERT_TRUE(result.has_value());
      // In the system's own form: backslashes on Windows.
      EXPECT_EQ(*result, QDir::toNativeSeparators(Chosen()));
    } else {
      // The request's file name stands in the dialog when it is cancelled, and still must not come
      // back as a choice.
      EXPECT_FALSE(result.has_value());
    }
  }
}

TEST_F(FileDialogTest, AWindowThatBorrowsTheDialogLeavesItBehindWhenItGoes) {
  QtFileDialogs dialogs;
  std::optional<QString> result;
  // Built at its first opening, for the window that asked first.
  const Shown first = Open(
      dialogs, &window_, Request(false, Folder()), [](QFileDialog* d) { d->reject(); }, &result);
  ASSERT_NE(first.dialog, nullptr);

  auto wizard = std::make_unique<QWidget>();
  const Shown borrowed = Open(
      dialogs, wizard.get(), Request(false, Folder()),
      [&](QFileDialog* d) {
        // While open, the dialog is the wizard's child, and Qt deletes children with their parent.
        // It has to leave the wizard before the reset below, or the next opening could not use the
        // same object.
        EXPECT_EQ(d->parentWidget(), wizard.get());
        d->reject();
      },
      &result);
  EXPECT_EQ(borrowed.dialog, first.dialog);
  wizard.reset();

  const Shown again = Open(
      dialogs, &window_, Request(true, Folder()), [](QFileDialog* d) { d->reject(); }, &result);
  EXPECT_EQ(again.dialog, first.dialog);
  // The dialog also moves back to the window that asks now, with the save style this time.
  EXPECT_EQ(again.dialog->parentWidget(), &window_);
}

}  // namespace
}  // namespace corvane
