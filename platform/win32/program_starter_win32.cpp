/*
 * Starts the mail control panel through WinExec and turns a failure code into a sentence for the
 * user, handed back through the caller's error text.
 */
#include <windows.h>

#include "platform/program_starter.h"

namespace corvane {
namespace {

// WinExec's own codes below 32; anything above is a started program.
std::string WinExecProblem(UINT code) {
  switch (code) {
    // Zero is WinExec's own code; the named cases are ordinary system error numbers that it
    // returns directly, so GetLastError is not needed.
    case 0:
      return "The system is out of memory or resources.";
    case ERROR_FILE_NOT_FOUND:
      return "The program file was not found.";
    case ERROR_PATH_NOT_FOUND:
      return "The program's folder was not found.";
    case ERROR_BAD_FORMAT:
      return "The program file is not a Windows program.";
    default:
      return "The program could not be started (error " + std::to_string(code) + ").";
  }
}

class Win32ProgramStarter : public ProgramStarter {
 public:
  bool StartMailControlPanel(std::string& error) override {
    const UINT result = WinExec("Control mlcfg32.cpl", SW_SHOWNORMAL);
    // Success is 32 or more, and error then keeps whatever the caller had in it.
    if (result > 31) return true;
    error = WinExecProblem(result);
    return false;
  }
};

}  // namespace

std::unique_ptr<ProgramStarter> NativeProgramStarter() {
  return std::make_unique<Win32ProgramStarter>();
}

}  // namespace corvane
