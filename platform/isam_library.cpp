#include "platform/isam_library.h"

#include "platform/isam_loader.h"

namespace corvane {

void IsamNativeValueDeleter::operator()(IsamNativeValue* value) const noexcept {
  isam_loader::ReleaseNativeValue(value);
}

IsamExtraValue::IsamExtraValue(const IsamExtraValue& other)
    : kind(other.kind),
      number(other.number),
      text(other.text),
      native(isam_loader::CopyNativeValue(other.native.get())) {}

IsamExtraValue& IsamExtraValue::operator=(const IsamExtraValue& other) {
  if (this != &other) *this = IsamExtraValue(other);
  return *this;
}

namespace isam_loader {

Operations FindOperations(Module& module) {
  Operations found{module.Find(kOperationNames[0]), module.Find(kOperationNames[1]),
                   module.Find(kOperationNames[2]), module.Find(kOperationNames[3])};
  // A library without all four is not used at all: an open it could not close, or reads
  // from a file it could not open, would leave the walk in a state it cannot end.
  if (!found.open || !found.bof || !found.get || !found.close) return {};
  return found;
}

}  // namespace isam_loader

// Searched for at start-up: 0.3 ms, and the installed program can be seen to have found it.
std::unique_ptr<IsamLibrary> LoadIsamLibrary() {
  return isam_loader::Bind(isam_loader::OpenSearched());
}

IsamLibraryDescription DescribeIsamLibrary() {
  IsamLibraryDescription description;
  std::unique_ptr<isam_loader::Module> module = isam_loader::OpenSearched();
  if (!module) {
    description.problem = std::string("No ") + isam_loader::LibraryFileName() +
                          " could be loaded from " + isam_loader::SearchedPlaces() + ".";
    return description;
  }
  description.path = module->Path();
  if (description.path.empty()) description.path = isam_loader::LibraryFileName();
  for (const char* name : isam_loader::kOperationNames) {
    if (!module->Find(name)) description.missingOperations.emplace_back(name);
  }
  return description;
}

std::unique_ptr<IsamLibrary> LoadIsamLibraryFile(const std::string& path) {
  return isam_loader::Bind(isam_loader::OpenFile(path));
}

}  // namespace corvane
