#pragma once

#include <memory>
#include <string>

namespace corvane {

// Starts programs without waiting for them.
class ProgramStarter {
 public:
  virtual ~ProgramStarter() = default;
  // Starts the mail control panel in a normal window that gets the focus. False, with
  // error set to the reason, when it could not be started.
  virtual bool StartMailControlPanel(std::string& error) = 0;
};

// "Control mlcfg32.cpl" on Windows; elsewhere "wine control mlcfg32.cpl", detached, when the
// Wine prefix's system directory holds mlcfg32.cpl (a failure otherwise).
std::unique_ptr<ProgramStarter> NativeProgramStarter();

}  // namespace corvane
