#pragma once

// ISAM library doubles for the overlay walk and the windows' look-ups: a log of every call
// with the arguments it received, an index held in memory that behaves as the walk expects
// of the library, and a library that is not there.

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/isam_library.h"

namespace corvane::testing {

struct IsamCall {
  std::string operation;  // "VmxOpen", "VmxBOF", "next read", "keyed read", "VmxClose"
  int32_t handle = 0;
  int16_t index = 0;
  std::string probe, key, entryText;  // as received
  IsamExtraValue extra;               // as received
  int16_t status = 0;
};

struct OpenCall {
  std::string fileName, accessText;
  int16_t first = -1, second = -1;
};

// Passes every call to another library and writes it down.
class LoggingIsam : public IsamLibrary {
 public:
  explicit LoggingIsam(IsamLibrary& inner) : inner_(inner) {}

  int16_t VmxOpen(std::string& fileName, int16_t first, int16_t second, int32_t& handle,
                  const std::string& accessText) override {
    open = OpenCall{fileName, accessText, first, second};
    IsamCall call{"VmxOpen", handle};
    call.status = inner_.VmxOpen(fileName, first, second, handle, accessText);
    calls.push_back(call);
    return call.status;
  }
  int16_t VmxBOF(int32_t handle, int16_t index) override {
    IsamCall call{"VmxBOF", handle, index};
    call.status = inner_.VmxBOF(handle, index);
    calls.push_back(call);
    return call.status;
  }
  int16_t VmxGet(int32_t handle, int16_t index, int16_t operation, std::string& probe,
                 std::string& key, std::string& entryText, IsamExtraValue& extra) override {
    IsamCall call{operation == 8194   ? "next read"
                  : operation == 8193 ? "keyed read"
                                      : "get",
                  handle,
                  index,
                  probe,
                  key,
                  entryText,
                  extra};
    call.status = inner_.VmxGet(handle, index, operation, probe, key, entryText, extra);
    calls.push_back(call);
    return call.status;
  }
  int16_t VmxClose(int32_t handle) override {
    IsamCall call{"VmxClose", handle};
    call.status = inner_.VmxClose(handle);
    calls.push_back(call);
    return call.status;
  }

  std::vector<std::string> Operations() const {
    std::vector<std::string> names;
    for (const IsamCall& call : calls) names.push_back(call.operation);
    return names;
  }
  std::vector<std::string> Probes() const {
    std::vector<std::string> probes;
    for (const IsamCall& call : calls) {
      if (call.operation == "keyed read") probes.push_back(call.probe);
    }
    return probes;
  }

  OpenCall open;
  std::vector<IsamCall> calls;

 private:
  IsamLibrary& inner_;
};

// Index 5 of one phonebook, in memory: keys in the index's order, compared as unsigned
// bytes (std::string compares through char_traits, which orders unsigned). Each next read
// leaves the entry's position in the entry text and the extra value.
class MemoryIndexIsam : public IsamLibrary {
 public:
  static constexpr int32_t kHandle = 17;
  explicit MemoryIndexIsam(std::vector<std::string> keys) : keys(std::move(keys)) {}

  int16_t VmxOpen(std::string& fileName, int16_t, int16_t, int32_t& handle,
                  const std::string&) override {
    if (openFails || (onlyFile && fileName != *onlyFile)) return 2;
    handle = kHandle;
    fileName += ".isd";
    return 0;
  }
  int16_t VmxBOF(int32_t handle, int16_t index) override {
    if (handle != kHandle || index != 5) return 3;
    position = 0;
    return 0;
  }
  int16_t VmxGet(int32_t handle, int16_t index, int16_t operation, std::string& probe,
                 std::string& key, std::string& entryText, IsamExtraValue& extra) override {
    if (handle != kHandle || index != 5) return 3;
    if (operation == 8193) {
      position =
          static_cast<std::size_t>((less ? std::lower_bound(keys.begin(), keys.end(), probe, less)
                                         : std::lower_bound(keys.begin(), keys.end(), probe)) -
                                   keys.begin());
      return position < keys.size() ? 0 : 1;
    }
    if (operation != 8194 || !position) return 5;
    const std::size_t at = deliverAlways ? 0 : *position;
    if (at >= keys.size()) return 1;
    key = keys[at];
    entryText = "entry " + std::to_string(at);
    extra.kind = 1;
    extra.number = static_cast<double>(at);
    position = at + 1;
    return 0;
  }
  int16_t VmxClose(int32_t handle) override { return handle == kHandle ? 0 : 3; }

  std::vector<std::string> keys;
  bool openFails = false;
  std::optional<std::string> onlyFile;  // when set, every other file name fails to open
  bool deliverAlways = false;           // every next read delivers the first key again
  // The index's own order, when it is not that of bytes; keys must be in that order.
  std::function<bool(const std::string&, const std::string&)> less;

 private:
  std::optional<std::size_t> position;
};

// A library that is not there: every call fails, as the loader's fallback does.
class MissingIsamLibrary : public IsamLibrary {
 public:
  int16_t VmxOpen(std::string&, int16_t, int16_t, int32_t&, const std::string&) override {
    return kIsamUnavailable;
  }
  int16_t VmxBOF(int32_t, int16_t) override { return kIsamUnavailable; }
  int16_t VmxGet(int32_t, int16_t, int16_t, std::string&, std::string&, std::string&,
                 IsamExtraValue&) override {
    return kIsamUnavailable;
  }
  int16_t VmxClose(int32_t) override { return kIsamUnavailable; }
};

}  // namespace corvane::testing
