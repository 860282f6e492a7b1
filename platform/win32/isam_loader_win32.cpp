#include <windows.h>

#include "platform/isam_loader.h"

namespace corvane::isam_loader {

namespace {

class DllModule : public Module {
 public:
  explicit DllModule(HMODULE module) : module_(module) {}
  ~DllModule() override { FreeLibrary(module_); }
  AnyFunction Find(const char* name) override {
    return reinterpret_cast<AnyFunction>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
  }
  std::string Path() override {
    char full[MAX_PATH];
    const DWORD length = GetModuleFileNameA(module_, full, MAX_PATH);
    return length == 0 || length >= MAX_PATH ? std::string() : std::string(full, length);
  }

 private:
  HMODULE module_;
};

std::unique_ptr<Module> Load(const char* name, DWORD flags) {
  // A broken DLL would otherwise stop the program with a system error box.
  DWORD previous = 0;
  SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &previous);
  HMODULE module = LoadLibraryExA(name, nullptr, flags);
  SetThreadErrorMode(previous, nullptr);
  if (module == nullptr) return nullptr;
  return std::make_unique<DllModule>(module);
}

}  // namespace

const char* LibraryFileName() { return "vbis4032.dll"; }

std::unique_ptr<Module> OpenSearched() {
  // The program's folder and the system folder only: never the current folder, which the
  // classic search order would also try.
  return Load(LibraryFileName(),
              LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
}

std::string SearchedPlaces() { return "the program's folder and the system folder"; }

std::unique_ptr<Module> OpenFile(const std::string& path) {
  if (path.empty()) return nullptr;
  // The altered search (the DLL's own folder serves its dependencies) needs a full path.
  char full[MAX_PATH];
  const DWORD length = GetFullPathNameA(path.c_str(), MAX_PATH, full, nullptr);
  if (length == 0 || length >= MAX_PATH) return nullptr;
  return Load(full, LOAD_WITH_ALTERED_SEARCH_PATH);
}

}  // namespace corvane::isam_loader
