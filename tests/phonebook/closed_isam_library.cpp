// A phonebook library made for Visual Basic callers that Corvane did not build, as such a
// library may behave within its interface: it frees the texts it is given and stores longer,
// shorter, unrelated or null BSTRs, or leaves them, swaps them or leaves one in two places; it
// writes values of several types into the VARIANT; it returns random statuses wherever the walk
// does not look at them, and random failures where a read finds nothing. Index 5 is a list of keys
// held in memory, read as the walk relies on: a next read after VmxBOF delivers the first key, a
// keyed read places the position before the first key not below the probe.
//
// It also checks its caller: every text comes back as the library left it (a null BSTR as
// the empty text), as a BSTR whose bytes are followed by a zero, the VARIANT comes back
// untouched, the handle is the one the open wrote and every number is one the walk passes.

// The system headers need windows.h first.
// clang-format off
#include <windows.h>
#include <oleauto.h>
// clang-format on

#include "tests/phonebook/closed_isam_library.h"

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/isam_abi.h"

using corvane::testing::Escaped;

namespace {

struct Walk {
  std::vector<std::string> keys;  // in byte order
  std::mt19937 random;
  bool openFails = false;
  VmxHandle handle = 0;  // what the open wrote; 0 before and after a failed open
  bool positioned = false;
  std::size_t position = 0;
  std::string probe, key, entry;  // the bytes left in each text by the last call
  VARIANT value{};                // a shallow copy of what the last call left in the VARIANT
  std::string calls, problems;
};
Walk walk;

unsigned Pick(unsigned n) { return std::uniform_int_distribution<unsigned>(0, n - 1)(walk.random); }

void Problem(const std::string& what) { walk.problems += what + "\n"; }

std::string BytesOf(BSTR text) {
  return text == nullptr ? std::string()
                         : std::string(reinterpret_cast<const char*>(text), SysStringByteLen(text));
}

std::string RandomBytes(std::size_t most) {
  std::string bytes(Pick(static_cast<unsigned>(most) + 1), '\0');
  for (char& c : bytes) c = static_cast<char>(Pick(256));
  return bytes;
}

// A text as Corvane hands it in: not null itself, holding what the library left.
void Expect(BSTR* text, const std::string& left, const char* what) {
  if (text == nullptr) {
    Problem(std::string(what) + ": a null BSTR*");
    return;
  }
  if (*text != nullptr && reinterpret_cast<const char*>(*text)[SysStringByteLen(*text)] != 0) {
    Problem(std::string(what) + ": no zero after the bytes");
  }
  if (BytesOf(*text) != left) {
    Problem(std::string(what) + ": \"" + Escaped(BytesOf(*text)) + "\" instead of \"" +
            Escaped(left) + "\"");
  }
}

// Frees the text and stores another, or a null BSTR for bytes of null.
void Store(BSTR* text, const std::string* bytes) {
  BSTR fresh = nullptr;
  if (bytes != nullptr) {
    fresh = SysAllocStringByteLen(bytes->data(), static_cast<UINT>(bytes->size()));
    if (fresh == nullptr) Problem("no memory");
  }
  SysFreeString(*text);
  *text = fresh;
}

// Does with a text what a library may, and notes what it left.
void Meddle(BSTR* text, std::string& left) {
  const std::string now = BytesOf(*text);
  std::string next;
  switch (Pick(6)) {
    case 0:  // left as it is
      left = now;
      return;
    case 1:  // longer
      next = now + RandomBytes(40);
      break;
    case 2:  // shorter
      next = now.substr(0, Pick(static_cast<unsigned>(now.size()) + 1));
      break;
    case 3:  // a null BSTR
      Store(text, nullptr);
      left.clear();
      return;
    case 4:  // the empty text, not null
      break;
    default:  // another text
      next = RandomBytes(60);
      break;
  }
  Store(text, &next);
  left = next;
}

// Swaps two of the texts, or frees one and leaves the other's BSTR in its place too (a
// caller that freed every text it finds would free that BSTR twice).
void Share(BSTR* probe, BSTR* key, BSTR* entry) {
  BSTR* texts[] = {probe, key, entry};
  std::string* left[] = {&walk.probe, &walk.key, &walk.entry};
  const unsigned what = Pick(8), a = Pick(3), b = (a + 1 + Pick(2)) % 3;
  if (what == 0) {
    std::swap(*texts[a], *texts[b]);
    std::swap(*left[a], *left[b]);
  } else if (what == 1) {
    SysFreeString(*texts[b]);
    *texts[b] = *texts[a];
    *left[b] = *left[a];
  }
}

// Delivers key in the text: a new BSTR, the one there when it holds the key already, or a
// null one for the empty key.
void Deliver(BSTR* text, const std::string& key) {
  const unsigned how = Pick(3);
  if (how == 0 && BytesOf(*text) == key) {
  } else if (how == 1 && key.empty()) {
    Store(text, nullptr);
  } else {
    Store(text, &key);
  }
  walk.key = key;
}

// A status the walk does not look at.
VmxStatus AnyStatus() {
  static const VmxStatus kStatuses[] = {0, 0, 1, -1, 2, 8193, 32767, -32768};
  return Pick(3) == 0 ? static_cast<VmxStatus>(Pick(65536))
                      : kStatuses[Pick(sizeof kStatuses / sizeof kStatuses[0])];
}

VmxStatus Failure() {
  VmxStatus status = 0;
  while (status == 0) status = AnyStatus();
  return status;
}

void ExpectValue(VARIANT* value) {
  if (value == nullptr) {
    Problem("a null VARIANT*");
    return;
  }
  const VARIANT& left = walk.value;
  const bool same = V_VT(value) == V_VT(&left) &&
                    (V_VT(value) != VT_I4 || V_I4(value) == V_I4(&left)) &&
                    (V_VT(value) != VT_R8 || V_R8(value) == V_R8(&left)) &&
                    (V_VT(value) != VT_BSTR || V_BSTR(value) == V_BSTR(&left));
  if (!same)
    Problem("the VARIANT is not the one the library left (type " + std::to_string(V_VT(value)) +
            ")");
}

// Writes a value of some type into the VARIANT, or leaves it.
void MeddleValue(VARIANT* value) {
  const unsigned what = Pick(6);
  if (what == 0) return;
  VariantClear(value);
  switch (what) {
    case 1:
      break;  // VT_EMPTY
    case 2:
      V_VT(value) = VT_I4;
      V_I4(value) = static_cast<LONG>(walk.random());
      break;
    case 3:
      V_VT(value) = VT_R8;
      V_R8(value) = walk.random() / 7.0;
      break;
    case 4:
      V_VT(value) = VT_BSTR;
      V_BSTR(value) = nullptr;
      break;
    default: {
      const std::string bytes = RandomBytes(30);
      V_VT(value) = VT_BSTR;
      V_BSTR(value) = SysAllocStringByteLen(bytes.data(), static_cast<UINT>(bytes.size()));
      break;
    }
  }
  walk.value = *value;
}

bool OpenHandle(const VmxHandle* handle, const char* what) {
  if (handle == nullptr) {
    Problem(std::string(what) + ": a null handle");
    return false;
  }
  if (*handle != walk.handle) {
    Problem(std::string(what) + ": handle " + std::to_string(*handle) + " instead of " +
            std::to_string(walk.handle));
  }
  return walk.handle != 0 && *handle == walk.handle;
}

}  // namespace

extern "C" {

void ClosedLibraryStart(const char* const* keys, const int* lengths, int count, unsigned seed,
                        int openFails) {
  walk = Walk();
  for (int i = 0; i < count; ++i) walk.keys.emplace_back(keys[i], lengths[i]);
  std::sort(walk.keys.begin(), walk.keys.end());
  walk.random.seed(seed);
  walk.openFails = openFails != 0;
  VariantInit(&walk.value);
}

const char* ClosedLibraryCalls() { return walk.calls.c_str(); }

const char* ClosedLibraryProblems() { return walk.problems.c_str(); }

VmxStatus __stdcall VmxOpen(BSTR* fileName, VmxShort* mode, VmxShort* share, VmxHandle* handle,
                            BSTR* accessText) {
  if (fileName == nullptr || accessText == nullptr || mode == nullptr || share == nullptr ||
      handle == nullptr) {
    Problem("VmxOpen: a null argument");
    return Failure();
  }
  walk.calls +=
      "VmxOpen " + Escaped(BytesOf(*fileName)) + " " + Escaped(BytesOf(*accessText)) + "\n";
  if (*mode != 0 || *share != 3) Problem("VmxOpen: not the numbers 0 and 3");
  if (*handle != 0) Problem("VmxOpen: the handle variable is not 0 before the open");
  std::string ignored;
  Meddle(fileName, ignored);
  Meddle(accessText, ignored);
  if (Pick(8) == 0) {
    // The file name's BSTR in the access text too.
    SysFreeString(*accessText);
    *accessText = *fileName;
  }
  if (walk.openFails) {
    if (Pick(2) == 0) *handle = 0;
    return Failure();
  }
  walk.handle = static_cast<VmxHandle>(0x5EED0000u + Pick(0x10000) + 1);
  *handle = walk.handle;
  return AnyStatus();
}

VmxStatus __stdcall VmxBOF(VmxHandle* handle, VmxShort* index) {
  walk.calls += "VmxBOF\n";
  const bool open = OpenHandle(handle, "VmxBOF");
  if (index == nullptr || *index != 5) Problem("VmxBOF: not index 5");
  if (!open) return Failure();
  walk.positioned = true;
  walk.position = 0;
  return AnyStatus();
}

VmxStatus __stdcall VmxGet(VmxHandle* handle, VmxShort* index, VmxShort* operation, BSTR* probe,
                           BSTR* key, BSTR* entry, VARIANT* value) {
  const bool open = OpenHandle(handle, "VmxGet");
  if (index == nullptr || *index != 5) Problem("VmxGet: not index 5");
  const int code = operation == nullptr ? 0 : *operation;
  if (probe == nullptr || key == nullptr || entry == nullptr || value == nullptr) {
    Problem("VmxGet: a null argument");
    return Failure();
  }
  if (code == VMX_KEYED_READ) {
    walk.calls += "keyed read " + Escaped(BytesOf(*probe)) + "\n";
  } else {
    walk.calls += code == VMX_NEXT_READ ? "next read\n" : "get " + std::to_string(code) + "\n";
    Expect(probe, walk.probe, "probe");
  }
  Expect(key, walk.key, "key");
  Expect(entry, walk.entry, "entry text");
  ExpectValue(value);

  VmxStatus status = Failure();
  if (open && code == VMX_KEYED_READ) {
    const std::string sought = BytesOf(*probe);
    walk.position = static_cast<std::size_t>(
        std::lower_bound(walk.keys.begin(), walk.keys.end(), sought) - walk.keys.begin());
    walk.positioned = true;
    status = AnyStatus();
    Meddle(key, walk.key);
  } else if (open && code == VMX_NEXT_READ && walk.positioned && walk.position < walk.keys.size()) {
    Deliver(key, walk.keys[walk.position++]);
    status = 0;
  } else {
    Meddle(key, walk.key);
  }
  Meddle(probe, walk.probe);
  Meddle(entry, walk.entry);
  if (!(code == VMX_NEXT_READ && status == 0)) Share(probe, key, entry);
  MeddleValue(value);
  return status;
}

VmxStatus __stdcall VmxClose(VmxHandle* handle) {
  walk.calls += "VmxClose\n";
  OpenHandle(handle, "VmxClose");
  walk.handle = 0;
  return AnyStatus();
}

}  // extern "C"
