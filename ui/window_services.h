#pragma once

// Everything a window reaches outside itself: the shared state, the store, the modal
// dialogs, keystrokes, program start and the phonebook library. The application wires the
// real ones; tests hand in scripted ones.

#include <functional>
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

struct WindowServices {
  AppState& state;
  ReferenceStore& references;
  MessageBoxes& messages;
  FileDialogs& fileDialogs;
  KeySender& keys;
  ProgramStarter& programs;
  IsamLibrary& isam;
  std::string isamAccessText;
  // The main window's activation: lists the provider in the service file.
  std::function<void()> registerProviderService;
  // Ends the program at once (the wizard's Cancel with an empty list). The real one does
  // not return; a test's records the call, so callers return right after it.
  std::function<void()> endProgram;
  // Shows the wizard or the Categories window modally and returns once it has closed. Empty:
  // QDialog::exec. A test's scripts the window in place of the user, nested as exec nests.
  std::function<void(QDialog&)> runModal;
  // The Tools menu's test of a reference: the check's report, as text, for the stored
  // reference of that name. Empty: the menu says that no test is available.
  std::function<std::string(const std::string& name)> checkReference;
  // The references listed ahead, on another thread while the window was being built; once,
  // and nothing when they could not be read that way. Empty: the load lists them itself.
  std::function<std::optional<ReferenceNames::Listing>()> listedAhead;
};

}  // namespace corvane
