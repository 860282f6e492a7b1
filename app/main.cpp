// Corvane: keeps the address-book references that the provider offers to messaging-aware
// programs. Wires the real platform into the windows and runs the main window.

#include <QApplication>
#include <QMessageBox>
#include <cstdlib>

#include "app/app_state.h"
#include "messaging/service_registration.h"
#include "platform/isam_library.h"
#include "platform/program_starter.h"
#include "platform/qt/dialogs.h"
#include "platform/qt/text_codec.h"
#include "platform/settings_store.h"
#include "store/reference_store.h"
#include "ui/main_window.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("corvane"));
  corvane::ApplyClassicLook(app);

  std::unique_ptr<corvane::SettingsStore> settings = corvane::OpenUserSettingsStore();
  const std::string problem = settings->Problem();
  if (!problem.empty()) {
    QMessageBox::critical(nullptr, QString::fromLatin1(corvane::kAppTitle), corvane::ToQt(problem));
    return 1;
  }
  corvane::ReferenceStore references(*settings);
  corvane::AppState state;
  corvane::QtMessageBoxes messages;
  corvane::QtFileDialogs fileDialogs;
  corvane::QtKeySender keys;
  std::unique_ptr<corvane::ProgramStarter> programs = corvane::NativeProgramStarter();
  std::unique_ptr<corvane::IsamLibrary> isam = corvane::LoadIsamLibrary();
  // The phonebook library's access text is a setting of its own, never part of the program.
  const std::string accessText =
      settings->ReadValue(corvane::kApplication, corvane::kSettingsSection, "PhonebookAccess", "");

  corvane::WindowServices services{state,     references, messages, fileDialogs, keys, *programs,
                                   *isam,     accessText,
                                   [] { corvane::RegisterProviderService(); },
                                   [] { std::exit(0); }};
  corvane::MainWindow window(services);
  window.Load();
  if (window.ProgramEnded()) return 0;
  window.show();
  // Without a window manager nothing would give the window the focus, and its activation
  // is what lists the provider in the service file.
  window.activateWindow();
  return app.exec();
}
