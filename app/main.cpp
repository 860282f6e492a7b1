// Corvane: keeps the address-book references that the provider offers to messaging-aware
// programs. Opens the user's settings store and runs the main window over it.

#include <QApplication>
#include <QMessageBox>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/program.h"
#include "platform/qt/store_wait_indicator.h"
#include "platform/qt/text_codec.h"
#include "platform/settings_store.h"
#include "ui/app_state.h"

#ifndef CORVANE_VERSION
#define CORVANE_VERSION "unknown"
#endif

int main(int argc, char** argv) {
  // Answered before Qt starts, so that they need no display. Every other argument goes to Qt
  // as before.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::printf(
          "Usage: corvane [--help | --version]\n"
          "Keeps the address-book references that the provider offers to messaging programs.\n"
          "Without options the main window opens. The command line: corvane-cli --help.\n");
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("corvane %s\n", CORVANE_VERSION);
      return 0;
    }
  }
  std::unique_ptr<corvane::SettingsStore> settings = corvane::OpenUserSettingsStore();
  corvane::ListingAhead ahead(*settings);
  QApplication app(argc, argv);
  corvane::PrepareApplication(app);
  // Window managers and Wayland compositors match the window to the installed desktop entry,
  // and so to its name and icon, by this name.
  QGuiApplication::setDesktopFileName(QStringLiteral("org.corvane.Corvane"));

  // Shows any wait for another program's lock on the store, from the first read on.
  const corvane::StoreWaitIndicator waitIndicator(QString::fromLatin1(corvane::kAppTitle));
  // A store that another program keeps locked is neither read past the lock nor taken for
  // an empty one: the user waits, tries again or leaves.
  for (std::string problem = settings->Problem(); !problem.empty(); problem = settings->Problem()) {
    const QString title = QString::fromLatin1(corvane::kAppTitle);
    if (!settings->Locked()) {
      QMessageBox::critical(nullptr, title, corvane::ToQt(problem));
      return 1;
    }
    if (QMessageBox::critical(nullptr, title, corvane::ToQt(problem),
                              QMessageBox::Retry | QMessageBox::Close,
                              QMessageBox::Retry) != QMessageBox::Retry) {
      return 1;
    }
  }
  return corvane::RunProgram(app, *settings, ahead, [] { std::exit(0); });
}
