#pragma once

// Everything a window reaches outside itself: the shared state, the store, the modal
// dialogs, keystrokes, program start and the phonebook library. The application wires the
// real ones; tests hand in scripted ones.

#include <optional>
#include <string>

class QDialog;

#include "platform/isam_library.h"
#include "platform/program_starter.h"
#include "platform/qt/dialogs.h"
#include "store/reference_store.h"
#include "ui/app_state.h"
#include "ui/reference_list.h"

namespace corvane {

// Lists the address-book provider in the messaging system's service file.
class ProviderRegistration {
 public:
  virtual ~ProviderRegistration() = default;
  // Throws std::exception, its what() for the user, when the file could not be written.
  virtual void RegisterProviderService() = 0;
};

// Ends the program at once (the wizard's Cancel with an empty list).
class ProgramEnd {
 public:
  virtual ~ProgramEnd() = default;
  // The real one does not return; a test's records the call, so callers return right after
  // it.
  virtual void EndProgram() = 0;
};

// Shows the wizard or the Categories window modally.
class ModalRunner {
 public:
  virtual ~ModalRunner() = default;
  // Returns once window has closed. A test's scripts the window in place of the user,
  // nested as exec nests.
  virtual void Run(QDialog& window) = 0;
};

// The Tools menu's test of a reference.
class ReferenceChecker {
 public:
  virtual ~ReferenceChecker() = default;
  // The check's report, as text, for the stored reference of that name.
  virtual std::string CheckReference(const std::string& name) = 0;
};

// The references listed ahead, on another thread while the window was being built.
class PreparedListing {
 public:
  virtual ~PreparedListing() = default;
  // Once: the names, when they were listed whole; nothing when they could not be read that
  // way, and every time after.
  virtual std::optional<ReferenceNames::Listing> Take() = 0;
};

struct WindowServices {
  AppState& state;
  ReferenceStore& references;
  MessageBoxes& messages;
  FileDialogs& fileDialogs;
  KeySender& keys;
  ProgramStarter& programs;
  IsamLibrary& isam;
  std::string isamAccessText;
  // The main window's activation registers the provider through this. Null: it does not.
  ProviderRegistration* registration = nullptr;
  // Null: nothing ends but the load (the main window marks the program as ended either way).
  ProgramEnd* programEnd = nullptr;
  // Null: QDialog::exec.
  ModalRunner* modals = nullptr;
  // Null: the Tools menu says that no test is available.
  ReferenceChecker* checker = nullptr;
  // Null: the load lists the references itself.
  PreparedListing* listedAhead = nullptr;
};

}  // namespace corvane
