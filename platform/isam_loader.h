#pragma once

// Between the ISAM library wrapper and the operating system's module loader, and between the
// wrapper and the library's interface on this system (isam_abi.h).

#include <memory>
#include <string>

#include "platform/isam_library.h"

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

// The four operations in the order VmxOpen, VmxBOF, VmxGet, VmxClose.
inline constexpr const char* kOperationNames[] = {"VmxOpen", "VmxBOF", "VmxGet", "VmxClose"};
struct Operations {
  AnyFunction open = nullptr, bof = nullptr, get = nullptr, close = nullptr;
};
// All four of module's operations; all null when one of them is missing.
Operations FindOperations(Module& module);

// The library in module, called through this system's interface of it; every call fails when
// module is null or lacks an operation.
std::unique_ptr<IsamLibrary> Bind(std::unique_ptr<Module> module);
// A copy of a native extra value (null for null), and its release.
IsamNativeValue* CopyNativeValue(const IsamNativeValue* value);
void ReleaseNativeValue(IsamNativeValue* value) noexcept;

}  // namespace corvane::isam_loader
