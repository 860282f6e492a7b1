// corvane-cli: Corvane's references from the command line.

#include <string>
#include <vector>

#include "app/cli/cli.h"

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  return corvane::RunCliOnPlatform(arguments);
}
