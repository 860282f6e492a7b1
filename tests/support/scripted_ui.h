#pragma once

// Scripted stand-ins for every modal thing a window asks of the platform, and a bundle that
// wires them with a memory store into WindowServices. Answers are queued before the action;
// every request is recorded for the test to check.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QString>
#include <QTest>
#include <QWidget>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/isam_library.h"
#include "platform/program_starter.h"
#include "platform/qt/dialogs.h"
#include "store/reference_store.h"
#include "support/isam_doubles.h"
#include "support/memory_settings_store.h"
#include "support/unexpected_modal.h"
#include "ui/app_state.h"
#include "ui/window_services.h"

namespace corvane::testing {

class ScriptedMessageBoxes : public MessageBoxes {
 public:
  struct Shown {
    QString title, text;
    MessageIcon icon;
    MessageButtons buttons;
  };
  MessageAnswer Show(QWidget*, const QString& title, const QString& text, MessageIcon icon,
                     MessageButtons buttons) override {
    shown.push_back({title, text, icon, buttons});
    if (onShow) onShow(shown.back());
    if (buttons == MessageButtons::Ok) return MessageAnswer::Ok;
    if (answers.empty()) return MessageAnswer::No;  // an unscripted question stops the action
    const MessageAnswer answer = answers.front();
    answers.pop_front();
    return answer;
  }
  std::deque<MessageAnswer> answers;
  std::vector<Shown> shown;
  // Runs while the message is up, as another program may act while the user reads it.
  std::function<void(const Shown&)> onShow;
};

class ScriptedFileDialogs : public FileDialogs {
 public:
  std::optional<QString> Ask(QWidget*, const FileDialogRequest& request) override {
    requests.push_back(request);
    if (answers.empty()) return std::nullopt;  // unscripted: the user cancelled
    std::optional<QString> answer = answers.front();
    answers.pop_front();
    return answer;
  }
  std::deque<std::optional<QString>> answers;
  std::vector<FileDialogRequest> requests;
};

// Checks a request for the phonebook file, the one the wizard and the editor make alike:
// opening in folder, in the open or the save style.
inline void ExpectPhonebookRequest(const FileDialogRequest& request, const QString& folder,
                                   bool saveStyle) {
  EXPECT_TRUE(request.cancelIsFailure);
  EXPECT_EQ(request.filter, "Nimbra Telephone Book File (~phone.isd)|~phone.isd");
  EXPECT_EQ(request.initialFolder, folder);
  EXPECT_EQ(request.title, " Selected Desired Telephone Book File.");
  EXPECT_EQ(request.defaultExtension, ".isd");
  EXPECT_EQ(request.fileName, "~phone.isd");
  EXPECT_EQ(request.saveStyle, saveStyle);
}

// Records the request and, like the real one, posts the Tab so that it acts after the handler.
class RecordingKeySender : public KeySender {
 public:
  void QueueTab(QWidget* window) override {
    ++tabs;
    real.QueueTab(window);
  }
  int tabs = 0;
  QtKeySender real;
};

class ScriptedProgramStarter : public ProgramStarter {
 public:
  bool StartMailControlPanel(std::string& error) override {
    ++starts;
    if (!succeed) error = "The program could not be started.";
    return succeed;
  }
  bool succeed = true;
  int starts = 0;
};

// The modal seam: each window the program runs modally (the wizard, the Categories window)
// is shown as exec shows it and handed to the script in place of the user, nested in the
// handler that opened it; a window the script leaves open is closed. A window that opens
// while no script is armed fails the test, naming it, and is closed, so a faulty path fails
// its test instead of hanging it or passing unseen.
class ScriptedModals : public ModalRunner {
 public:
  using Script = std::function<void(QDialog&)>;
  // The script for every window that opens from now on.
  void OnModal(Script script) { script_ = std::move(script); }
  void Run(QDialog& window) override {
    ++opened;
    names.push_back(window.objectName());
    window.show();
    QApplication::setActiveWindow(&window);
    (void)QTest::qWaitForWindowExposed(&window);
    if (script_) {
      script_(window);
    } else {
      UnexpectedModalReport()("an unexpected modal window opened: \"" +
                              window.objectName().toStdString() + "\", titled \"" +
                              window.windowTitle().toStdString() + "\"");
    }
    if (window.isVisible()) window.done(QDialog::Rejected);
  }
  int opened = 0;
  std::vector<QString> names;

 private:
  Script script_;
};

// Everything a window needs, scripted, over a memory store. The registration and the end
// of the program are counted.
struct ScriptedWindowServices : ProviderRegistration, ProgramEnd, ReferenceChecker {
  AppState state;
  MemorySettingsStore store;
  ReferenceStore references{store};
  ScriptedMessageBoxes messages;
  ScriptedFileDialogs fileDialogs;
  RecordingKeySender keys;
  ScriptedProgramStarter programs;
  ScriptedModals modals;
  MissingIsamLibrary missingIsam;
  IsamLibrary* isam = &missingIsam;
  int registrations = 0;
  int endProgramCalls = 0;
  // The Tools menu's test of a reference; empty: none available.
  std::function<std::string(const std::string&)> checkReference;

  void RegisterProviderService() override { ++registrations; }
  void EndProgram() override { ++endProgramCalls; }
  std::string CheckReference(const std::string& name) override { return checkReference(name); }

  // The services as they stand now: a test of references only when checkReference is set.
  WindowServices Services() {
    return WindowServices{.state = state,
                          .references = references,
                          .messages = messages,
                          .fileDialogs = fileDialogs,
                          .keys = keys,
                          .programs = programs,
                          .isam = *isam,
                          .registration = this,
                          .programEnd = this,
                          .modals = &modals,
                          .checker = checkReference ? this : nullptr};
  }

  // A listed reference with the wizard's nine values.
  void AddReference(const std::string& name, const std::string& path = "/data/~phone.isd",
                    const std::string& emailField = "0", const std::string& format = "L, F") {
    const std::string section = ReferenceStore::SectionFor(name);
    store.Put(section, "DisplayName", name);
    store.Put(section, "Path", path);
    store.Put(section, "EmailField", emailField);
    store.Put(section, "EmailType", "SMTP");
    store.Put(section, "DisplayNameFormat", format);
    store.Put(section, "SearchField", "");
    store.Put(section, "SearchValue", "");
    store.Put(section, "SearchLogic", "");
    store.Put(section, "OmitBlankAddresses", "N");
  }
};

}  // namespace corvane::testing
