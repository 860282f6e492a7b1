// The library's interface on Windows, as a Visual Basic program calls it (isam_abi.h):
// __stdcall, every argument by reference, texts as BSTRs of single-byte text that the
// library may free and replace, the extra value a VARIANT it may write into.

#include <array>
#include <cstddef>
#include <memory>
#include <string>

#include "platform/isam_abi.h"
#include "platform/isam_loader.h"

namespace corvane {

// The VARIANT of one walk: VT_EMPTY until the library writes into it, cleared when it goes.
struct IsamNativeValue {
  IsamNativeValue() { VariantInit(&value); }
  ~IsamNativeValue() { VariantClear(&value); }
  IsamNativeValue(const IsamNativeValue&) = delete;
  IsamNativeValue& operator=(const IsamNativeValue&) = delete;
  VARIANT value;
};

namespace isam_loader {

IsamNativeValue* CopyNativeValue(const IsamNativeValue* value) {
  if (value == nullptr) return nullptr;
  auto copy = std::make_unique<IsamNativeValue>();
  // A value that cannot be copied (a type the system does not know, no memory) copies as
  // empty.
  if (FAILED(VariantCopy(&copy->value, const_cast<VARIANT*>(&value->value)))) {
    VariantInit(&copy->value);
  }
  return copy.release();
}

void ReleaseNativeValue(IsamNativeValue* value) noexcept { delete value; }

namespace {

// The text arguments of one call. Before it each holds a new BSTR with a text's bytes; after
// it, whatever the library left there (it may have freed the BSTR it was given and stored
// another, or a null one) is read back and freed, each BSTR once even when the library left
// one in two places.
template <std::size_t N>
class CallTexts {
 public:
  CallTexts() = default;
  CallTexts(const CallTexts&) = delete;
  CallTexts& operator=(const CallTexts&) = delete;
  ~CallTexts() {
    for (std::size_t i = 0; i < N; ++i) {
      bool freed = slots_[i] == nullptr;
      for (std::size_t before = 0; before < i && !freed; ++before) {
        freed = slots_[before] == slots_[i];
      }
      if (!freed) SysFreeString(slots_[i]);
    }
  }

  // False when the system has no memory for the BSTR.
  bool Put(std::size_t at, const std::string& text) {
    // Never null, also for the empty text: a library may read the BSTR without a test.
    slots_[at] = SysAllocStringByteLen(text.data(), static_cast<UINT>(text.size()));
    return slots_[at] != nullptr;
  }

  BSTR* operator[](std::size_t at) { return &slots_[at]; }

  // The bytes the library left in a text; a null BSTR is the empty text.
  void TakeBack(std::size_t at, std::string& text) const {
    const BSTR left = slots_[at];
    if (left == nullptr) {
      text.clear();
    } else {
      text.assign(reinterpret_cast<const char*>(left), SysStringByteLen(left));
    }
  }

 private:
  std::array<BSTR, N> slots_{};
};

class VisualBasicLibrary final : public IsamLibrary {
 public:
  explicit VisualBasicLibrary(std::unique_ptr<Module> module) {
    if (!module) return;
    const Operations found = FindOperations(*module);
    if (!found.open) return;
    open_ = reinterpret_cast<VmxOpenFunction>(found.open);
    bof_ = reinterpret_cast<VmxBOFFunction>(found.bof);
    get_ = reinterpret_cast<VmxGetFunction>(found.get);
    close_ = reinterpret_cast<VmxCloseFunction>(found.close);
    module_ = std::move(module);
  }

  // The access text goes in only: whatever the library leaves in it is freed unread.
  int16_t VmxOpen(std::string& fileName, int16_t first, int16_t second, int32_t& handle,
                  const std::string& accessText) override {
    if (!module_) return kIsamUnavailable;
    CallTexts<2> texts;
    if (!texts.Put(0, fileName) || !texts.Put(1, accessText)) return kIsamUnavailable;
    VmxShort mode = first, share = second;
    VmxHandle opened = handle;
    const int16_t status = open_(texts[0], &mode, &share, &opened, texts[1]);
    handle = static_cast<int32_t>(opened);
    texts.TakeBack(0, fileName);
    return status;
  }

  int16_t VmxBOF(int32_t handle, int16_t index) override {
    if (!module_) return kIsamUnavailable;
    VmxHandle open = handle;
    VmxShort number = index;
    return bof_(&open, &number);
  }

  int16_t VmxGet(int32_t handle, int16_t index, int16_t operation, std::string& probe,
                 std::string& key, std::string& entryText, IsamExtraValue& extra) override {
    if (!module_) return kIsamUnavailable;
    if (!extra.native) extra.native.reset(new IsamNativeValue);
    CallTexts<3> texts;
    if (!texts.Put(0, probe) || !texts.Put(1, key) || !texts.Put(2, entryText)) {
      return kIsamUnavailable;
    }
    VmxHandle open = handle;
    VmxShort number = index, code = operation;
    const int16_t status =
        get_(&open, &number, &code, texts[0], texts[1], texts[2], &extra.native->value);
    texts.TakeBack(0, probe);
    texts.TakeBack(1, key);
    texts.TakeBack(2, entryText);
    return status;
  }

  int16_t VmxClose(int32_t handle) override {
    if (!module_) return kIsamUnavailable;
    VmxHandle open = handle;
    return close_(&open);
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
  return std::make_unique<VisualBasicLibrary>(std::move(module));
}

}  // namespace isam_loader
}  // namespace corvane
