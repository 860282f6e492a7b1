// The overlay value walk against libraries that misbehave in every way the input can script.
// Whatever the library answers, the walk must end, within 4 library reads per listed value
// plus one, list no value twice and only keys that a successful next read delivered, call
// the operations in their order (open, positioning, reads, one close) and pass back every
// text the library left in an in-and-out argument.
//
// Input: one byte of mode, then either (odd mode) the keys of an index that the library
// walks in byte order, as a well-behaved library does, or (even mode) the library's answer
// to every call, one after the other, until the input runs out and every read fails.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "phonebook/overlay_walk.h"

namespace {

constexpr int16_t kKeyedRead = 8193;
constexpr int16_t kNextRead = 8194;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "overlay walk: %s\n", what);
  std::abort();
}

// Checks the walk's side of every call; the answers come from a subclass.
class CheckingLibrary : public corvane::IsamLibrary {
 public:
  explicit CheckingLibrary(std::string expectedFileName)
      : expectedFileName_(std::move(expectedFileName)) {}

  int16_t VmxOpen(std::string& fileName, int16_t first, int16_t second, int32_t& handle,
                  const std::string&) override {
    Step(kOpened);
    if (fileName != expectedFileName_ || first != 0 || second != 3 || handle != 0) {
      Fail("the open got the wrong arguments");
    }
    const int16_t status = Open(fileName, handle);
    handle_ = handle;
    return status;
  }
  int16_t VmxBOF(int32_t handle, int16_t index) override {
    Step(kPositioned);
    if (handle != handle_ || index != 5) Fail("the positioning got the wrong handle or index");
    return Positioning();
  }
  int16_t VmxGet(int32_t handle, int16_t index, int16_t operation, std::string& probe,
                 std::string& key, std::string& entryText,
                 corvane::IsamExtraValue& extra) override {
    Step(kReading);
    if (handle != handle_ || index != 5) Fail("a read got the wrong handle or index");
    if (operation != kNextRead && operation != kKeyedRead) Fail("a read with an unknown operation");
    if (reads_ == 0 && (operation != kNextRead || !probe.empty() || !key.empty())) {
      Fail("the first read is not a next read with empty texts");
    }
    if (key != key_ || entryText != entryText_ || extra.kind != extra_.kind ||
        extra.text != extra_.text || (operation == kNextRead && probe != probe_)) {
      Fail("a text the library left was not passed back");
    }
    ++reads_;
    if (reads_ > 4 * delivered_.size() + 8) Fail("the walk does not end");
    const int16_t status = Read(operation, probe, key, entryText, extra);
    if (operation == kNextRead && status == 0) delivered_.insert(key);
    probe_ = probe;
    key_ = key;
    entryText_ = entryText;
    extra_ = extra;
    return status;
  }
  int16_t VmxClose(int32_t handle) override {
    Step(kClosed);
    if (handle != handle_) Fail("the close got the wrong handle");
    return 0;
  }

  void CheckWalk(const std::vector<std::string>& listed) const {
    if (stage_ != kClosed) Fail("the walk ended without closing");
    if (reads_ > 4 * listed.size() + 1) Fail("more than 4 reads per listed value");
    const std::set<std::string> distinct(listed.begin(), listed.end());
    if (distinct.size() != listed.size()) Fail("a value was listed twice");
    for (const std::string& value : listed) {
      if (!delivered_.count(value)) Fail("a value that no next read delivered was listed");
    }
  }

 protected:
  virtual int16_t Open(std::string& fileName, int32_t& handle) = 0;
  virtual int16_t Positioning() = 0;
  virtual int16_t Read(int16_t operation, std::string& probe, std::string& key,
                       std::string& entryText, corvane::IsamExtraValue& extra) = 0;

 private:
  enum Stage { kBefore, kOpened, kPositioned, kReading, kClosed };
  void Step(Stage next) {
    const bool inOrder = (next == kOpened && stage_ == kBefore) ||
                         (next == kPositioned && stage_ == kOpened) ||
                         (next == kReading && (stage_ == kPositioned || stage_ == kReading)) ||
                         (next == kClosed && stage_ == kReading);
    if (!inOrder) Fail("the operations came out of order");
    stage_ = next;
  }

  std::string expectedFileName_;
  Stage stage_ = kBefore;
  int32_t handle_ = 0;
  std::size_t reads_ = 0;
  std::set<std::string> delivered_;
  std::string probe_, key_, entryText_;
  corvane::IsamExtraValue extra_;
};

// Every answer scripted by the input: statuses, handles and texts, replaced or left alone.
class ScriptedLibrary : public CheckingLibrary {
 public:
  ScriptedLibrary(std::string expectedFileName, FuzzedDataProvider& input)
      : CheckingLibrary(std::move(expectedFileName)), input_(input) {}

 protected:
  int16_t Open(std::string& fileName, int32_t& handle) override {
    if (input_.ConsumeBool()) fileName = input_.ConsumeRandomLengthString(16);
    if (input_.ConsumeBool()) handle = input_.ConsumeIntegral<int32_t>();
    return Status();
  }
  int16_t Positioning() override { return Status(); }
  int16_t Read(int16_t, std::string& probe, std::string& key, std::string& entryText,
               corvane::IsamExtraValue& extra) override {
    if (input_.remaining_bytes() == 0) return 1;
    const uint8_t changes = input_.ConsumeIntegral<uint8_t>();
    if (changes & 1) key = input_.ConsumeRandomLengthString(24);
    if (changes & 2) probe = input_.ConsumeRandomLengthString(24);
    if (changes & 4) entryText = input_.ConsumeRandomLengthString(24);
    if (changes & 8) {
      extra.kind = input_.ConsumeIntegral<int32_t>();
      extra.text = input_.ConsumeRandomLengthString(8);
    }
    return Status();
  }

 private:
  int16_t Status() { return input_.ConsumeBool() ? 0 : input_.ConsumeIntegral<int16_t>(); }
  FuzzedDataProvider& input_;
};

// An index of keys in byte order: a keyed read positions at the first key that does not sort
// before the probe, a next read delivers the key there and moves on.
class IndexLibrary : public CheckingLibrary {
 public:
  IndexLibrary(std::string expectedFileName, std::vector<std::string> keys)
      : CheckingLibrary(std::move(expectedFileName)), keys_(std::move(keys)) {
    std::sort(keys_.begin(), keys_.end());
  }
  const std::vector<std::string>& Keys() const { return keys_; }

 protected:
  int16_t Open(std::string&, int32_t& handle) override {
    handle = 41;
    return 0;
  }
  int16_t Positioning() override {
    position_ = 0;
    return 0;
  }
  int16_t Read(int16_t operation, std::string& probe, std::string& key, std::string&,
               corvane::IsamExtraValue&) override {
    if (operation == kKeyedRead) {
      position_ = static_cast<std::size_t>(std::lower_bound(keys_.begin(), keys_.end(), probe) -
                                           keys_.begin());
      return 0;
    }
    if (position_ >= keys_.size()) return 1;
    key = keys_[position_++];
    return 0;
  }

 private:
  std::vector<std::string> keys_;
  std::size_t position_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const bool indexMode = (input.ConsumeIntegral<uint8_t>() & 1) != 0;
  const std::string path = input.ConsumeRandomLengthString(24);
  const std::string fileName = path.size() < 4 ? std::string() : path.substr(0, path.size() - 4);

  if (!indexMode) {
    ScriptedLibrary library(fileName, input);
    const std::vector<std::string> listed = corvane::WalkOverlayValues(library, path, "access");
    library.CheckWalk(listed);
    return 0;
  }

  std::vector<std::string> keys;
  const std::size_t count = input.ConsumeIntegralInRange<std::size_t>(0, 64);
  for (std::size_t i = 0; i < count && input.remaining_bytes() > 0; ++i) {
    keys.push_back(input.ConsumeRandomLengthString(40));
  }
  IndexLibrary library(fileName, keys);
  const std::vector<std::string> listed = corvane::WalkOverlayValues(library, path, "access");
  library.CheckWalk(listed);
  if (!std::is_sorted(listed.begin(), listed.end()) ||
      std::adjacent_find(listed.begin(), listed.end()) != listed.end()) {
    Fail("an index walked in byte order gave its keys out of order");
  }
  if (library.Keys().empty() != listed.empty() ||
      (!listed.empty() && listed.front() != library.Keys().front())) {
    Fail("the index's first key was not listed first");
  }
  return 0;
}
