// The library's interface of counted byte strings (isam_abi.h, outside Windows).

#include <cstdint>
#include <iterator>
#include <optional>

#include "platform/isam_abi.h"
#include "platform/isam_loader.h"

namespace corvane {

// Never made: the fields of IsamExtraValue are this interface's own.
struct IsamNativeValue {};

namespace isam_loader {

IsamNativeValue* CopyNativeValue(const IsamNativeValue* value) {
  return value == nullptr ? nullptr : new IsamNativeValue(*value);
}

void ReleaseNativeValue(IsamNativeValue* value) noexcept { delete value; }

namespace {

VmxText In(const std::string& text) {
  return VmxText{text.data(), static_cast<int32_t>(text.size())};
}

bool Kept(const VmxText& text, const std::string& given) {
  return text.bytes == given.data() && text.length == static_cast<int32_t>(given.size());
}

// What the library left in a text argument; nothing when it kept the caller's bytes.
std::optional<std::string> Left(const VmxText& text, const std::string& given) {
  if (Kept(text, given)) return std::nullopt;
  if (text.bytes == nullptr || text.length <= 0) return std::string();
  return std::string(text.bytes, static_cast<std::size_t>(text.length));
}

void TakeBack(std::optional<std::string> left, std::string& text) {
  if (left) text = std::move(*left);
}

// Whether the bytes a text argument points at lie in one of the caller's own texts.
bool Within(const VmxText& text, const std::string& own) {
  if (text.bytes == nullptr || text.length <= 0 || own.empty()) return false;
  const auto begin = reinterpret_cast<std::uintptr_t>(own.data());
  const auto at = reinterpret_cast<std::uintptr_t>(text.bytes);
  return at + static_cast<std::size_t>(text.length) > begin && at < begin + own.size();
}

class CountedTextLibrary final : public IsamLibrary {
 public:
  explicit CountedTextLibrary(std::unique_ptr<Module> module) {
    if (!module) return;
    const Operations found = FindOperations(*module);
    if (!found.open) return;
    open_ = reinterpret_cast<VmxOpenFunction>(found.open);
    bof_ = reinterpret_cast<VmxBOFFunction>(found.bof);
    get_ = reinterpret_cast<VmxGetFunction>(found.get);
    close_ = reinterpret_cast<VmxCloseFunction>(found.close);
    module_ = std::move(module);
  }

  int16_t VmxOpen(std::string& fileName, int16_t first, int16_t second, int32_t& handle,
                  const std::string& accessText) override {
    if (!module_) return kIsamUnavailable;
    VmxText name = In(fileName);
    VmxText access = In(accessText);
    const int16_t status = open_(&name, &first, &second, &handle, &access);
    TakeBack(Left(name, fileName), fileName);
    return status;
  }

  int16_t VmxBOF(int32_t handle, int16_t index) override {
    if (!module_) return kIsamUnavailable;
    return bof_(&handle, &index);
  }

  int16_t VmxGet(int32_t handle, int16_t index, int16_t operation, std::string& probe,
                 std::string& key, std::string& entryText, IsamExtraValue& extra) override {
    if (!module_) return kIsamUnavailable;
    VmxText probeText = In(probe), keyText = In(key), entry = In(entryText);
    VmxValue value{extra.kind, extra.number, In(extra.text)};
    const int16_t status = get_(&handle, &index, &operation, &probeText, &keyText, &entry, &value);
    const VmxText* results[] = {&probeText, &keyText, &entry, &value.text};
    std::string* texts[] = {&probe, &key, &entryText, &extra.text};
    bool borrowed = false;
    for (std::size_t i = 0; i < std::size(texts); ++i) {
      if (Kept(*results[i], *texts[i])) continue;
      for (const std::string* text : texts) borrowed = borrowed || Within(*results[i], *text);
    }
    if (!borrowed) {
      // Every replacement lies in the library's own bytes: each is copied into the text it
      // replaces, which keeps that text's storage for the next read.
      for (std::size_t i = 0; i < std::size(texts); ++i) {
        if (Kept(*results[i], *texts[i])) continue;
        if (results[i]->bytes == nullptr || results[i]->length <= 0) {
          texts[i]->clear();
        } else {
          texts[i]->assign(results[i]->bytes, static_cast<std::size_t>(results[i]->length));
        }
      }
    } else {
      // Copied out before any is assigned, so that no replacement can pull the bytes from
      // under another.
      std::optional<std::string> newProbe = Left(probeText, probe), newKey = Left(keyText, key),
                                 newEntry = Left(entry, entryText),
                                 newExtra = Left(value.text, extra.text);
      TakeBack(std::move(newProbe), probe);
      TakeBack(std::move(newKey), key);
      TakeBack(std::move(newEntry), entryText);
      TakeBack(std::move(newExtra), extra.text);
    }
    extra.kind = value.kind;
    extra.number = value.number;
    return status;
  }

  int16_t VmxClose(int32_t handle) override {
    if (!module_) return kIsamUnavailable;
    return close_(&handle);
  }

 private:
  std::unique_ptr<Module> module_;
  VmxOpenFunction open_ = nullptr;
  VmxBOFFunction bof_ = nullptr;
  VmxGetFunction get_ = nullptr;
  VmxCloseFunction close_ = nullptr;
};

}  // namespace

std::unique_ptr<IsamLibrary> Bind(std::unique_ptr<Module> module) {
  return std::make_unique<CountedTextLibrary>(std::move(module));
}

}  // namespace isam_loader
}  // namespace corvane
