#include <dlfcn.h>
#include <link.h>
#include <stdlib.h>
#include <unistd.h>

#include <climits>
#include <vector>

#include "platform/isam_loader.h"

namespace corvane::isam_loader {

namespace {

class DynamicModule : public Module {
 public:
  explicit DynamicModule(void* handle) : handle_(handle) {}
  ~DynamicModule() override { dlclose(handle_); }
  AnyFunction Find(const char* name) override {
    return reinterpret_cast<AnyFunction>(dlsym(handle_, name));
  }
  std::string Path() override {
    link_map* map = nullptr;
    if (dlinfo(handle_, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name) return {};
    char full[PATH_MAX];
    return realpath(map->l_name, full) ? std::string(full) : std::string(map->l_name);
  }

 private:
  void* handle_;
};

std::unique_ptr<Module> Open(const std::string& file) {
  void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return nullptr;
  return std::make_unique<DynamicModule>(handle);
}

// The folder of the running program, with a trailing slash; empty when it cannot be told.
std::string ProgramFolder() {
  std::vector<char> buffer(PATH_MAX);
  const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
  if (length <= 0 || static_cast<std::size_t>(length) >= buffer.size()) return {};
  const std::string program(buffer.data(), static_cast<std::size_t>(length));
  const std::size_t slash = program.rfind('/');
  return slash == std::string::npos ? std::string() : program.substr(0, slash + 1);
}

}  // namespace

const char* LibraryFileName() { return "libvbis4032.so"; }

std::unique_ptr<Module> OpenSearched() {
  const std::string name = LibraryFileName();
  // Only names with a slash are taken as paths; a bare name goes to the dynamic loader's own
  // locations, which do not include the current folder.
  const std::string folder = ProgramFolder();
  if (!folder.empty()) {
    for (const std::string& candidate : {folder + name, folder + "../lib/corvane/" + name}) {
      if (std::unique_ptr<Module> module = Open(candidate)) return module;
    }
  }
  return Open(name);
}

std::string SearchedPlaces() {
  const std::string folder = ProgramFolder();
  if (folder.empty()) return "the system's library folders";
  return folder + ", " + folder + "../lib/corvane/ and the system's library folders";
}

std::unique_ptr<Module> OpenFile(const std::string& path) {
  if (path.empty()) return nullptr;
  // A bare name would make dlopen search; this loads the named file only.
  return Open(path.find('/') == std::string::npos ? "./" + path : path);
}

}  // namespace corvane::isam_loader
