#pragma once

// Between the ISAM library wrapper and the operating system's module loader.

#include <memory>
#include <string>

namespace corvane::isam_loader {

using AnyFunction = void (*)();

// A loaded module; unloaded when destroyed.
class Module {
 public:
  virtual ~Module() = default;
  // Null when the module does not export the name.
  virtual AnyFunction Find(const char* name) = 0;
  // The full path of the file the system loaded; empty when it cannot tell.
  virtual std::string Path() { return {}; }
};

// The library's file name on this system.
const char* LibraryFileName();
// The library found by the search order of LoadIsamLibrary; null when none loads.
std::unique_ptr<Module> OpenSearched();
// Exactly the file at path; null when it does not load.
std::unique_ptr<Module> OpenFile(const std::string& path);
// Where OpenSearched looks, in its order, for a user to read.
std::string SearchedPlaces();

}  // namespace corvane::isam_loader
