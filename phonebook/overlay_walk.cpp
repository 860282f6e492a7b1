#include "phonebook/overlay_walk.h"

#include <functional>
#include <string_view>
#include <unordered_set>

namespace corvane {

namespace {

constexpr int16_t kOverlayIndex = 5;
constexpr int16_t kOpenFirst = 0;
constexpr int16_t kOpenSecond = 3;
constexpr int16_t kKeyedRead = 8193;  // 0x2001
constexpr int16_t kNextRead = 8194;   // 0x2002
constexpr std::size_t kProbeThreshold = 15;
constexpr std::size_t kProbeCut = 14;

// A text that sorts after every entry carrying key, for a library that compares the
// leading characters of keys: the key and "!" while it is short, else its first 14
// characters and byte 128.
void BuildProbeAfter(const std::string& key, std::string& probe) {
  if (key.size() < kProbeThreshold) {
    probe.assign(key).push_back('!');
  } else {
    probe.assign(key, 0, kProbeCut).push_back('\x80');
  }
}

// The smallest text that sorts after key byte by byte: the key and a zero byte.
void BuildNextAfter(const std::string& key, std::string& probe) {
  probe.assign(key).push_back('\0');
}

// Whether the probe of BuildProbeAfter sorts after key byte by byte. It does not for a key
// of 15 characters or more whose 15th is byte 128 or above: cut there, the key sorts after
// (or is) the probe.
bool ProbeAdvances(const std::string& key) {
  return key.size() < kProbeThreshold || static_cast<unsigned char>(key[kProbeCut]) < 0x80;
}

}  // namespace

std::vector<std::string> WalkOverlayValues(IsamLibrary& library, const std::string& phonebookPath,
                                           const std::string& accessText) {
  std::vector<std::string> values;
  // The library adds the extension itself.
  std::string fileName =
      phonebookPath.size() < 4 ? std::string() : phonebookPath.substr(0, phonebookPath.size() - 4);
  int32_t handle = 0;
  // Neither status decides anything: a failed open or positioning fails the first read.
  library.VmxOpen(fileName, kOpenFirst, kOpenSecond, handle, accessText);
  library.VmxBOF(handle, kOverlayIndex);

  std::string probe, key, entryText;
  IsamExtraValue extra;
  int16_t status = library.VmxGet(handle, kOverlayIndex, kNextRead, probe, key, entryText, extra);
  // Whether a key is listed already. A library that orders its keys byte by byte delivers
  // each new key above every listed one, which one comparison with the highest tells; only a
  // key that is not above it is looked up among all listed keys, which are then indexed.
  const auto text = [&values](std::size_t at) { return std::string_view(values[at]); };
  const auto hash = [&](std::size_t at) { return std::hash<std::string_view>()(text(at)); };
  const auto same = [&](std::size_t a, std::size_t b) { return text(a) == text(b); };
  std::unordered_set<std::size_t, decltype(hash), decltype(same)> listed(0, hash, same);
  bool indexed = false;
  std::size_t highest = 0;
  // Lists key unless it is listed already.
  const auto list = [&] {
    values.push_back(key);
    const std::size_t at = values.size() - 1;
    if (at == 0 || text(highest) < text(at)) {
      highest = at;
      if (indexed) listed.insert(at);
      return true;
    }
    if (!indexed) {
      for (std::size_t before = 0; before < at; ++before) listed.insert(before);
      indexed = true;
    }
    if (listed.insert(at).second) return true;
    values.pop_back();
    return false;
  };
  if (status == 0) list();

  // The probe of a key of 15 or more characters whose 15th character is byte 128 or above
  // does not sort after the key, so a library that compares bytes would deliver that key, or
  // one before it, again. For such a key the walk probes with the smallest text that sorts
  // after it byte by byte (the key and a zero byte) instead, which reaches the next distinct
  // key at once. A library may order its keys otherwise, so the walk does not rely on either
  // probe: a key already listed is not listed twice, and one more pair of reads is made with
  // the other probe. When that also brings a listed key, no probe advances and the walk ends.
  bool retrying = false;
  while (status == 0) {
    const std::string& last = values.back();
    if (ProbeAdvances(last) != retrying) {
      BuildProbeAfter(last, probe);
    } else {
      BuildNextAfter(last, probe);
    }
    library.VmxGet(handle, kOverlayIndex, kKeyedRead, probe, key, entryText, extra);
    status = library.VmxGet(handle, kOverlayIndex, kNextRead, probe, key, entryText, extra);
    if (status != 0) break;
    if (list()) {
      retrying = false;
    } else if (!retrying) {
      retrying = true;
    } else {
      break;
    }
  }

  library.VmxClose(handle);
  return values;
}

}  // namespace corvane
