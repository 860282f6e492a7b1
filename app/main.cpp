// Corvane: keeps the address-book references that the provider offers to messaging-aware
// programs. Opens the user's settings store and runs the main window over it.

#include <QApplication>
#include <QMessageBox>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>

#include "app/program.h"
#include "platform/qt/store_wait_indicator.h"
#include "platform/qt/text_codec.h"
#include "platform/settings_store.h"
#include "ui/app_state.h"

#ifndef CORVANE_VERSION
#define CORVANE_VERSION "unknown"
#endif

namespace {

constexpr char kUsage[] =
    "Usage: corvane [--help | --version] [Qt's options, such as -platform NAME or -style NAME]\n";

// Qt's own options, which QApplication takes from the command line with one dash or two:
// those followed by a value, then those without one.
constexpr const char* kQtValueOptions[] = {"platform",
                                           "platformpluginpath",
                                           "platformtheme",
                                           "plugin",
                                           "qwindowgeometry",
                                           "qwindowicon",
                                           "qwindowtitle",
                                           "display",
                                           "geometry",
                                           "title",
                                           "name",
                                           "style",
                                           "stylesheet",
                                           "session"};
constexpr const char* kQtFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

bool IsQtOption(const std::string& name, const char* const* first, const char* const* last) {
  for (const char* const* option = first; option != last; ++option) {
    if (name == *option) return true;
  }
  return false;
}

// The status to exit with when the command line is answered or refused before Qt starts
// (help, version, anything that is neither these nor Qt's), or nothing to go on.
std::optional<int> AnswerCommandLine(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--help" || argument == "-h") {
      std::printf(
          "%s"
          "Keeps the address-book references that the provider offers to messaging programs.\n"
          "Without options the main window opens. The command line: corvane-cli --help.\n",
          kUsage);
      return 0;
    }
    if (argument == "--version") {
      std::printf("corvane %s\n", CORVANE_VERSION);
      return 0;
    }
  }
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    std::string name = argument.rfind("--", 0) == 0  ? argument.substr(2)
                       : argument.rfind('-', 0) == 0 ? argument.substr(1)
                                                     : std::string();
    const std::size_t equals = name.find('=');
    // Qt takes a style and a style sheet also as -style=NAME.
    const bool joined = equals != std::string::npos;
    if (joined) name.resize(equals);
    if (joined && name != "style" && name != "stylesheet") name = argument;
    if (IsQtOption(name, std::begin(kQtValueOptions), std::end(kQtValueOptions))) {
      if (!joined && ++i >= argc) {
        std::fprintf(stderr, "corvane: %s needs a value\n%s", argument.c_str(), kUsage);
        return 2;
      }
      continue;
    }
    if (!joined && IsQtOption(name, std::begin(kQtFlags), std::end(kQtFlags))) continue;
    if (name.empty()) {
      std::fprintf(stderr, "corvane: unexpected argument \"%s\"\n", argument.c_str());
    } else {
      std::fprintf(stderr, "corvane: unknown option %s\n", argument.c_str());
    }
    std::fprintf(stderr, "%sThe command line is corvane-cli: corvane-cli --help.\n", kUsage);
    return 2;
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  // Answered before Qt starts, so that they need no display.
  if (const std::optional<int> status = AnswerCommandLine(argc, argv)) return *status;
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
