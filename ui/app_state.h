#pragma once

// The state that lives for the whole run and is shared by the windows. One object, owned by
// the application and handed to the windows, so a test can start from a fresh one.

#include <cstdint>
#include <string>

#include "store/reference_store.h"

namespace corvane {

inline constexpr char kAppTitle[] = "Corvane v1.1";

struct AppState {
  std::string AppTitle;  // set by the main window's load

  // The values of the reference last loaded into the editor or written by the wizard; the
  // phonebook look-ups use its Path.
  ReferenceSettings CurrentReference;

  // True while a window's load runs (the main window's, the wizard's).
  bool Loading = false;

  std::string CategoryFlags;

  std::string WizardPreference;
  int16_t WizardPage = 0;
};

}  // namespace corvane
