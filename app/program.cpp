#include "app/program.h"

#include <QDialog>
#include <memory>
#include <string>

#include "maintenance/reference_report.h"
#include "messaging/service_registration.h"
#include "platform/ini_files.h"
#include "platform/isam_library.h"
#include "platform/program_starter.h"
#include "platform/qt/dialogs.h"
#include "store/reference_store.h"
#include "ui/app_state.h"
#include "ui/focus_chain.h"
#include "ui/look.h"
#include "ui/main_window.h"

namespace corvane {
namespace {

class ServiceFileRegistration : public ProviderRegistration {
 public:
  void RegisterProviderService() override { corvane::RegisterProviderService(); }
};

class ProgramEndCall : public ProgramEnd {
 public:
  explicit ProgramEndCall(std::function<void()> end) : end_(std::move(end)) {}
  void EndProgram() override {
    if (end_) end_();
  }

 private:
  std::function<void()> end_;
};

class ExecModals : public ModalRunner {
 public:
  void Run(QDialog& window) override { window.exec(); }
};

// The reference check over the program's store and phonebook library, the platform's INI
// routines and the system directory as they are at the time of the check.
class ReportChecker : public ReferenceChecker {
 public:
  ReportChecker(const ReferenceStore& references, IsamLibrary& isam, std::string accessText)
      : references_(references), isam_(isam), accessText_(std::move(accessText)) {}
  std::string CheckReference(const std::string& name) override {
    std::unique_ptr<IniFiles> ini = NativeIniFiles();
    const ReportSources sources{references_, isam_, DescribeIsamLibrary(),
                                accessText_, *ini,  SystemDirectory()};
    return ReportText(corvane::CheckReference(sources, name));
  }

 private:
  const ReferenceStore& references_;
  IsamLibrary& isam_;
  std::string accessText_;
};

}  // namespace

ListingAhead::ListingAhead(const SettingsStore& settings) : reader_(settings.OpenReaderAhead()) {
  if (reader_) thread_ = std::thread([this] { Run(); });
}

ListingAhead::~ListingAhead() {
  if (thread_.joinable()) thread_.join();
}

std::optional<ReferenceNames::Listing> ListingAhead::Take() {
  if (!thread_.joinable()) return std::nullopt;
  thread_.join();
  if (!listed_) return std::nullopt;
  return std::move(listing_);
}

void ListingAhead::Run() {
  try {
    ReferenceStore(*reader_).VisitReferences([this](std::string_view name) { listing_.Add(name); });
    listed_ = true;
  } catch (...) {
    listing_ = {};
  }
  // Closed on the thread that used it.
  reader_.reset();
}

void PrepareApplication(QApplication& app) {
  QApplication::setApplicationName(QStringLiteral("corvane"));
  ApplyClassicLook(app);
}

int RunProgram(QApplication& app, SettingsStore& settings, ListingAhead& ahead,
               std::function<void()> endProgram,
               const std::function<void(MainWindow&)>& windowCreated) {
  ReferenceStore references(settings);
  AppState state;
  QtMessageBoxes messages;
  QtFileDialogs fileDialogs;
  QtKeySender keys;
  std::unique_ptr<ProgramStarter> programs = NativeProgramStarter();
  std::unique_ptr<IsamLibrary> isam = LoadIsamLibrary();
  // The phonebook library's access text is a setting of its own, never part of the program.
  const std::string accessText = references.ReadPhonebookAccess();
  ServiceFileRegistration registration;
  ProgramEndCall end(std::move(endProgram));
  ExecModals modals;
  ReportChecker checker(references, *isam, accessText);

  WindowServices services{.state = state,
                          .references = references,
                          .messages = messages,
                          .fileDialogs = fileDialogs,
                          .keys = keys,
                          .programs = *programs,
                          .isam = *isam,
                          .isamAccessText = accessText,
                          .registration = &registration,
                          .programEnd = &end,
                          .modals = &modals,
                          .checker = &checker,
                          .listedAhead = &ahead};
  LogFocusChanges(app);
  MainWindow window(services);
  if (windowCreated) windowCreated(window);
  window.Load();
  if (window.ProgramEnded()) return 0;
  window.show();
  // Without a window manager nothing would give the window the focus, and its activation
  // is what lists the provider in the service file.
  window.activateWindow();
  // After a first run the wizard had the keyboard; the window manager may hand it on before
  // the main window is mapped.
  TakeKeyboardBack(window);
  return app.exec();
}

}  // namespace corvane
