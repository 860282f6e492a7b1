#pragma once

// The phonebook's ISAM library as Corvane calls it: four operations, every argument by
// reference, texts that the library may replace. The library is a separate component loaded
// at run time by file name; Corvane never links against it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace corvane {

// The system library's own form of the extra value: on Windows the VARIANT that the
// library writes into.
struct IsamNativeValue;
struct IsamNativeValueDeleter {
  void operator()(IsamNativeValue* value) const noexcept;  // clears it (VariantClear)
};

// The "extra value of any type" of VmxGet: Corvane never sets or reads it, only passes back
// what the library left in it. A library loaded from a file uses the fields of its own
// interface: on Windows `native` alone, which starts empty (VT_EMPTY) at the first call and
// is cleared when the value goes, at the end of the walk; elsewhere kind, number and text,
// which are also the fields of libraries that are objects of the program.
struct IsamExtraValue {
  int32_t kind = 0;  // 0: empty
  double number = 0;
  std::string text;
  std::unique_ptr<IsamNativeValue, IsamNativeValueDeleter> native;

  IsamExtraValue() = default;
  IsamExtraValue(const IsamExtraValue& other);  // a copy of the native value too
  IsamExtraValue& operator=(const IsamExtraValue& other);
  IsamExtraValue(IsamExtraValue&&) noexcept = default;
  IsamExtraValue& operator=(IsamExtraValue&&) noexcept = default;
  ~IsamExtraValue() = default;
};

// The status of every call into a library that could not be loaded or lacks an operation.
inline constexpr int16_t kIsamUnavailable = -1;

class IsamLibrary {
 public:
  virtual ~IsamLibrary() = default;
  virtual int16_t VmxOpen(std::string& fileName, int16_t first, int16_t second, int32_t& handle,
                          const std::string& accessText) = 0;
  virtual int16_t VmxBOF(int32_t handle, int16_t index) = 0;
  virtual int16_t VmxGet(int32_t handle, int16_t index, int16_t operation, std::string& probe,
                         std::string& key, std::string& entryText, IsamExtraValue& extra) = 0;
  virtual int16_t VmxClose(int32_t handle) = 0;
};

// Loads the library by file name (libvbis4032.so, vbis4032.dll) from the program's own
// folder or the system's library locations, never the current folder. When it cannot be
// loaded, or lacks an operation, every call of the result returns a non-zero status.
// On Linux the search is the folder of /proc/self/exe, then <that folder>/../lib/corvane/
// (where the package installs it), then the dynamic loader's own locations by bare name.
std::unique_ptr<IsamLibrary> LoadIsamLibrary();

// Which library file the search of LoadIsamLibrary finds, for a report to the user.
struct IsamLibraryDescription {
  std::string path;     // the loaded file's full path; empty when none was loaded
  std::string problem;  // why none could be loaded; empty when one was
  std::vector<std::string> missingOperations;  // of VmxOpen, VmxBOF, VmxGet, VmxClose
};
IsamLibraryDescription DescribeIsamLibrary();

// Loads exactly the library file at path, with the same fallback when that fails.
std::unique_ptr<IsamLibrary> LoadIsamLibraryFile(const std::string& path);

}  // namespace corvane
