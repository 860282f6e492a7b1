#include "phonebook/overlay_walk.h"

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
std::string ProbeAfter(const std::string& key) {
  if (key.size() < kProbeThreshold) return key + '!';
  return key.substr(0, kProbeCut) + '\x80';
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
  std::unordered_set<std::string> listed;
  if (status == 0) {
    values.push_back(key);
    listed.insert(key);
  }

  // The probe of a key of 15 or more characters whose 15th character is byte 128 or above
  // does not sort after the key, so the library delivers that key, or one before it, again.
  // A key already listed is not listed twice; instead one more pair of reads is made with the
  // smallest text that sorts after the last listed key (that key and a zero byte), which
  // reaches the next distinct key. When that also brings a listed key, no probe advances and
  // the walk ends. Only repetition is tested, not order, so a library that orders its keys
  // otherwise than by bytes still has every new key listed.
  bool retrying = false;
  while (status == 0) {
    probe = retrying ? values.back() + '\0' : ProbeAfter(key);
    library.VmxGet(handle, kOverlayIndex, kKeyedRead, probe, key, entryText, extra);
    status = library.VmxGet(handle, kOverlayIndex, kNextRead, probe, key, entryText, extra);
    if (status != 0) break;
    if (listed.insert(key).second) {
      values.push_back(key);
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
