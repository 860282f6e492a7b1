// The file dialog seam on the windows platform, where Qt shows the system's own common dialog:
// each opening shows the request's title, file name and file type in the system's dialog,
// starts in the request's folder, adds the default extension to a name typed without one,
// answers the chosen file in the system's form, gives nothing for Cancel, and hands the
// activation back to the window that asked. The dialog is answered as a user would, through
// its own controls: its file name box and its OK or Cancel button.

#include <windows.h>
// windows.h first

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <optional>
#include <string>

#include "platform/qt/dialogs.h"

namespace corvane {
namespace {

// The common dialog's own controls: the file name box is a combo box in the explorer-style
// dialog, a plain text box in the older one.
constexpr int kFileNameCombo = 1148;
constexpr int kFileNameEdit = 1152;
constexpr int kFileTypeBox = 1136;

HWND FileNameBox(HWND dialog) {
  HWND box = GetDlgItem(dialog, kFileNameCombo);
  return box ? box : GetDlgItem(dialog, kFileNameEdit);
}

std::wstring Text(HWND window) {
  wchar_t text[512] = {};
  GetWindowTextW(window, text, 512);
  return text;
}

struct Seen {
  bool found = false;
  std::wstring title, fileName, fileType, okCaption;
};

struct DialogCase {
  const char* label;
  bool saveStyle;
  const wchar_t* typed;  // nullptr: Cancel
  const char* chosen;    // under the folder; nullptr: no result
};

class SystemFileDialogTest : public ::testing::TestWithParam<DialogCase> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    QFile phonebook(folder_.filePath(QStringLiteral("~phone.isd")));
    ASSERT_TRUE(phonebook.open(QIODevice::WriteOnly));
    window_.setWindowTitle(QStringLiteral("Asking window"));
    window_.show();
    QApplication::setActiveWindow(&window_);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
  }

  FileDialogRequest Request(bool saveStyle) const {
    FileDialogRequest request;
    request.cancelIsFailure = true;
    request.filter = QStringLiteral("Nimbra Telephone Book File (~phone.isd)|~phone.isd");
    request.initialFolder = folder_.path();
    request.title = saveStyle ? QStringLiteral("Save title") : QStringLiteral("Open title");
    request.defaultExtension = QStringLiteral(".isd");
    request.fileName = QStringLiteral("~phone.isd");
    request.saveStyle = saveStyle;
    return request;
  }

  // Asks; once the system's dialog is up, notes what it shows and answers it through its
  // controls. A dialog that never comes up fails the test.
  std::optional<QString> Ask(const FileDialogRequest& request, const wchar_t* typed, Seen& seen) {
    const std::wstring title = request.title.toStdWString();
    QTimer poll;
    QElapsedTimer waited;
    waited.start();
    QObject::connect(&poll, &QTimer::timeout, [&] {
      HWND dialog = FindWindowW(L"#32770", title.c_str());
      if (!dialog || !IsWindowVisible(dialog)) {
        if (waited.elapsed() < 30000) return;
        poll.stop();
        ADD_FAILURE() << "the system's file dialog did not come up";
        return;
      }
      poll.stop();
      seen.found = true;
      seen.title = Text(dialog);
      seen.fileName = Text(FileNameBox(dialog));
      seen.fileType = Text(GetDlgItem(dialog, kFileTypeBox));
      // Without its mnemonic mark, which the system places as it likes.
      seen.okCaption = Text(GetDlgItem(dialog, IDOK));
      std::erase(seen.okCaption, L'&');
      if (typed) {
        SetWindowTextW(FileNameBox(dialog), typed);
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
      } else {
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
      }
    });
    poll.start(50);
    return dialogs_.Ask(&window_, request);
  }

  QTemporaryDir folder_;
  QWidget window_;
  QtFileDialogs dialogs_;
};

TEST_P(SystemFileDialogTest, ShowsTheRequestAndAnswersInTheSystemsForm) {
  const DialogCase& c = GetParam();
  Seen seen;
  const std::optional<QString> result = Ask(Request(c.saveStyle), c.typed, seen);
  ASSERT_TRUE(seen.found);
  EXPECT_EQ(seen.title, c.saveStyle ? L"Save title" : L"Open title");
  EXPECT_EQ(seen.fileName, L"~phone.isd");
  EXPECT_EQ(seen.fileType.rfind(L"Nimbra Telephone Book File", 0), 0u)
      << QString::fromStdWString(seen.fileType).toStdString();
  EXPECT_EQ(seen.okCaption, c.saveStyle ? L"Save" : L"Open");
  if (c.chosen) {
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, QDir::toNativeSeparators(
                           QDir(folder_.path()).absoluteFilePath(QString::fromLatin1(c.chosen))));
  } else {
    EXPECT_FALSE(result.has_value()) << result->toStdString();
  }
  // The window that asked has the activation back.
  EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &window_; }, 10000));
}

INSTANTIATE_TEST_SUITE_P(Answers, SystemFileDialogTest,
                         ::testing::Values(
                             // The name alone: the dialog is in the request's folder.
                             DialogCase{"OpenTheOfferedName", false, L"~phone.isd", "~phone.isd"},
                             DialogCase{"OpenCancelled", false, nullptr, nullptr},
                             // A name without an extension gets the default one.
                             DialogCase{"SaveANewName", true, L"fresh", "fresh.isd"},
                             DialogCase{"SaveCancelled", true, nullptr, nullptr}),
                         [](const ::testing::TestParamInfo<DialogCase>& info) {
                           return info.param.label;
                         });

}  // namespace
}  // namespace corvane
