// The registration as the program runs it at an activation, in a process of its own that a
// test may kill at any moment:
//
//   registration_helper SYSTEM_DIRECTORY
//     Registers the provider in SYSTEM_DIRECTORY's service file through the portable INI
//     layer and prints "registered" once that has returned; "error: WHY" and status 2 when
//     the registration refused.

#include <cstdio>

#include "messaging/service_registration.h"
#include "platform/ini_files.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: registration_helper SYSTEM_DIRECTORY\n");
    return 64;
  }
  try {
    corvane::RegisterProviderService(*corvane::PortableIniFiles(), argv[1]);
  } catch (const corvane::ServiceFileError& error) {
    std::printf("error: %s\n", error.what());
    return 2;
  }
  std::printf("registered\n");
  return 0;
}
