// Corvane: keeps the address-book references that the provider offers to messaging-aware
// programs. Opens the user's settings store and runs the main window over it.

#include <QApplication>
#include <QMessageBox>
#include <cstdlib>

#include "app/program.h"
#include "platform/qt/text_codec.h"
#include "platform/settings_store.h"
#include "ui/app_state.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  corvane::PrepareApplication(app);
  // Window managers and Wayland compositors match the window to the installed desktop entry,
  // and so to its name and icon, by this name.
  QGuiApplication::setDesktopFileName(QStringLiteral("org.corvane.Corvane"));

  std::unique_ptr<corvane::SettingsStore> settings = corvane::OpenUserSettingsStore();
  const std::string problem = settings->Problem();
  if (!problem.empty()) {
    QMessageBox::critical(nullptr, QString::fromLatin1(corvane::kAppTitle), corvane::ToQt(problem));
    return 1;
  }
  return corvane::RunProgram(app, *settings, [] { std::exit(0); });
}
