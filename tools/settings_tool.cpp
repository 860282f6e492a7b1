// corvane-settings: the settings store from the command line.
//
//   corvane-settings [--store PATH] write APP SECTION KEY VALUE
//   corvane-settings [--store PATH] read APP SECTION KEY [DEFAULT]
//   corvane-settings [--store PATH] list APP SECTION
//   corvane-settings [--store PATH] delete-value APP SECTION KEY
//   corvane-settings [--store PATH] delete-section APP SECTION
//
// Without --store it works on the user's own store. read prints the value and list one
// name per line. Exit status 0 on success, 1 when the store refused or failed (one that
// another program keeps locked included: nothing is printed then), 2 for a command line it
// does not understand. A wait for a lock of more than a second is announced on stderr.

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/settings_store.h"

namespace {

constexpr char kUsage[] =
    "usage: corvane-settings [--store PATH] write APP SECTION KEY VALUE\n"
    "       corvane-settings [--store PATH] read APP SECTION KEY [DEFAULT]\n"
    "       corvane-settings [--store PATH] list APP SECTION\n"
    "       corvane-settings [--store PATH] delete-value APP SECTION KEY\n"
    "       corvane-settings [--store PATH] delete-section APP SECTION\n";

int Usage(const std::string& complaint) {
  std::fprintf(stderr, "corvane-settings: %s\n%s", complaint.c_str(), kUsage);
  return 2;
}

int Failure(const std::string& message) {
  std::fprintf(stderr, "corvane-settings: %s\n", message.c_str());
  return 1;
}

struct Command {
  const char* name;
  std::size_t minArguments, maxArguments;
};

constexpr Command kCommands[] = {
    {"write", 4, 4},        {"read", 3, 4},           {"list", 2, 2},
    {"delete-value", 3, 3}, {"delete-section", 2, 2},
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  std::string storePath;
  if (!arguments.empty() && arguments.front() == "--store") {
    if (arguments.size() < 2) return Usage("--store needs a path");
    storePath = arguments[1];
    arguments.erase(arguments.begin(), arguments.begin() + 2);
  }
  if (arguments.empty()) return Usage("no command given");
  const std::string command = arguments.front();
  arguments.erase(arguments.begin());
  const Command* known = nullptr;
  for (const Command& candidate : kCommands) {
    if (command == candidate.name) known = &candidate;
  }
  if (!known) return Usage("unknown command \"" + command + "\"");
  if (arguments.size() < known->minArguments || arguments.size() > known->maxArguments) {
    return Usage("wrong number of arguments for " + command);
  }

  bool announced = false;
  corvane::SetStoreWaitObserver([&announced](const corvane::StoreWait& wait) {
    if (wait.phase != corvane::StoreWait::Phase::Waiting || announced ||
        wait.waited < std::chrono::seconds(1)) {
      return;
    }
    announced = true;
    std::fprintf(stderr, "corvane-settings: waiting: %s\n", wait.what.c_str());
  });

  std::unique_ptr<corvane::SettingsStore> store;
#ifdef _WIN32
  if (!storePath.empty())
    return Usage("--store does not apply: on Windows the settings live in the registry");
  store = corvane::OpenUserSettingsStore();
#else
  // Only the user's own store makes its folders.
  if (!storePath.empty()) {
    const std::string folderProblem = corvane::StoreFolderProblem(storePath);
    if (!folderProblem.empty()) return Failure(folderProblem);
  }
  store = storePath.empty() ? corvane::OpenUserSettingsStore()
                            : corvane::OpenSqliteSettingsStore(storePath);
#endif
  // A store that cannot be used must not pass for an empty one.
  const std::string problem = store->Problem();
  if (!problem.empty()) return Failure(problem);

  const std::string& application = arguments[0];
  const std::string& section = arguments[1];
  // The store reads a name it cannot take as missing; here that would hide a typing error.
  for (const std::string* name : {&application, &section}) {
    const std::string nameProblem = corvane::SectionNameProblem(*name);
    if (!nameProblem.empty()) return Failure("\"" + *name + "\" is refused: " + nameProblem);
  }
  std::string output;
  try {
    if (command == "write") {
      store->WriteValue(application, section, arguments[2], arguments[3]);
    } else if (command == "read") {
      const std::string value = store->ReadValue(application, section, arguments[2],
                                                 arguments.size() > 3 ? arguments[3] : "");
      output = value + "\n";
    } else if (command == "list") {
      for (const std::string& name : store->ListSubsections(application, section)) {
        output += name + "\n";
      }
    } else if (command == "delete-value") {
      store->DeleteValue(application, section, arguments[2]);
    } else {
      store->DeleteSection(application, section);
    }
  } catch (const corvane::StoreError& error) {
    return Failure(error.what());
  }
  // A read that failed gave a default or an empty list, which must not pass for the store's.
  const std::string readProblem = store->Problem();
  if (!readProblem.empty()) return Failure(readProblem);
  if (std::fwrite(output.data(), 1, output.size(), stdout) != output.size() ||
      std::fflush(stdout) != 0)
    return Failure("the output could not be written");
  return 0;
}
