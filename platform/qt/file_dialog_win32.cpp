// The common file dialog on Windows, shown by the system itself with the asking window as its
// owner. Qt's file dialog shows the system's dialog too, but keeps a hidden window of its own
// as the program's modal window meanwhile: when the system's dialog closes, the window
// manager's offer of the keyboard to the owner is passed by the system on to that hidden
// window, and the owner stays inactive, taking no keys, until it is clicked (seen under Wine
// with a window manager). The system's own modal loop disables the owner while the dialog is
// open and hands the activation back to it when it closes; Qt's windows are drawn and its
// timers run inside that loop as in any other.

#include <windows.h>
// windows.h first
#include <commdlg.h>

#include <QDir>
#include <QWidget>
#include <algorithm>
#include <string>
#include <vector>

#include "platform/qt/dialogs.h"

namespace corvane {

namespace {

int systemDialogsOpen = 0;

// "Description|pattern" as the system reads it: pairs of texts, each ended by a null, and
// one more null after the last pair.
std::wstring SystemFilter(const QString& filter) {
  std::wstring text;
  for (const QString& piece : filter.split(u'|')) {
    text += piece.toStdWString();
    text += L'\0';
  }
  if (!filter.contains(u'|')) {
    text += filter.toStdWString();
    text += L'\0';
  }
  text += L'\0';
  return text;
}

}  // namespace

bool SystemFileDialogOpen() { return systemDialogsOpen > 0; }

std::optional<QString> AskSystemFileDialog(QWidget* parent, const FileDialogRequest& request) {
  const std::wstring filter = SystemFilter(request.filter);
  const std::wstring folder = QDir::toNativeSeparators(request.initialFolder).toStdWString();
  const std::wstring title = request.title.toStdWString();
  QString suffix = request.defaultExtension;
  if (suffix.startsWith(u'.')) suffix.remove(0, 1);
  const std::wstring extension = suffix.toStdWString();
  // Room for any path the system can give.
  std::vector<wchar_t> file(32768, L'\0');
  const std::wstring initial = request.fileName.toStdWString();
  initial.copy(file.data(), std::min(initial.size(), file.size() - 1));

  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = parent ? reinterpret_cast<HWND>(parent->window()->winId()) : nullptr;
  dialog.lpstrFilter = filter.c_str();
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = DWORD(file.size());
  dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
  dialog.lpstrTitle = title.c_str();
  dialog.lpstrDefExt = extension.empty() ? nullptr : extension.c_str();
  // The open style takes an existing file only. The save style picks the phonebook the
  // reference points at; nothing is written to it, so there is nothing to ask about
  // replacing it. Neither changes the program's working folder.
  dialog.Flags = OFN_EXPLORER | OFN_NOCHANGEDIR | OFN_HIDEREADONLY |
                 (request.saveStyle ? OFN_PATHMUSTEXIST : OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST);

  ++systemDialogsOpen;
  const BOOL chosen = request.saveStyle ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog);
  --systemDialogsOpen;
  // Cancelled, or failed (CommDlgExtendedError tells which): no result either way.
  if (!chosen) return std::nullopt;
  return QString::fromWCharArray(file.data());
}

}  // namespace corvane
