/* A stand-in for the phonebook library that shows what crosses the loader's boundary. It is
 * built under the library's own file name into folders beside test programs; built with
 * FAKE_WITHOUT_CLOSE it lacks one of the four operations. On Windows it is made as the
 * phonebook's own library is (stdcall, plain names, BSTR texts, a VARIANT).
 *
 * VmxOpen: handle 41, the file name replaced by "opened:" and the name; "missing" fails.
 * VmxGet: the key becomes the probe and "!", the entry text grows by "e" each call; the
 *   status is the operation code less 8194, so a next read succeeds. The extra value grows
 *   too: elsewhere its number by one and its text by "x"; on Windows it holds a BSTR that grows
 *   by "x", and a call that does not get back what the last one left returns 99. A probe
 *   "swap" instead swaps the probe and the key as the caller handed them in. */
#include <string.h>

#include "platform/isam_abi.h"

#ifdef _WIN32
#define FAKE_EXPORT
#else
#define FAKE_EXPORT __attribute__((visibility("default")))
#endif

enum { kHandle = 41, kCapacity = 512, kValueChanged = 99 };

#ifdef _WIN32

static size_t LengthOf(const VmxText* text) { return *text ? SysStringByteLen(*text) : 0; }
static const char* BytesOf(const VmxText* text) { return *text ? (const char*)*text : ""; }

/* The text becomes prefix, the given bytes and suffix. */
static int Set(VmxText* text, const char* prefix, const char* bytes, size_t length,
               const char* suffix) {
  char joined[kCapacity];
  size_t before = strlen(prefix), after = strlen(suffix);
  if (before + length + after > kCapacity) return 0;
  memcpy(joined, prefix, before);
  if (length) memcpy(joined + before, bytes, length);
  memcpy(joined + before + length, suffix, after);
  BSTR fresh = SysAllocStringByteLen(joined, (UINT)(before + length + after));
  if (!fresh) return 0;
  SysFreeString(*text);
  *text = fresh;
  return 1;
}

static unsigned calls;

static int ValueIsWhatWasLeft(const VARIANT* value) {
  unsigned i;
  if (calls == 0) return V_VT(value) == VT_EMPTY;
  if (V_VT(value) != VT_BSTR || !V_BSTR(value) || SysStringByteLen(V_BSTR(value)) != calls) {
    return 0;
  }
  for (i = 0; i < calls; ++i) {
    if (((const char*)V_BSTR(value))[i] != 'x') return 0;
  }
  return 1;
}

static int GrowValue(VARIANT* value) {
  BSTR text = V_VT(value) == VT_BSTR ? V_BSTR(value) : NULL;
  BSTR grown = NULL;
  if (!Set(&grown, "", text ? (const char*)text : "", text ? SysStringByteLen(text) : 0, "x")) {
    return 0;
  }
  VariantClear(value);
  V_VT(value) = VT_BSTR;
  V_BSTR(value) = grown;
  ++calls;
  return 1;
}

#else

static size_t LengthOf(const VmxText* text) { return (size_t)text->length; }
static const char* BytesOf(const VmxText* text) { return text->bytes; }

static char storage[4][kCapacity];
enum { kFileName, kKey, kEntry, kExtraText };

static int Set(VmxText* text, int slot, const char* prefix, const char* bytes, size_t length,
               const char* suffix) {
  char* out = storage[slot];
  size_t before = strlen(prefix), after = strlen(suffix);
  if (before + length + after > kCapacity) return 0;
  /* The given bytes may be the slot's own: moved behind the prefix first. */
  if (length) memmove(out + before, bytes, length);
  memcpy(out, prefix, before);
  memcpy(out + before + length, suffix, after);
  text->bytes = out;
  text->length = (int32_t)(before + length + after);
  return 1;
}

#endif

FAKE_EXPORT VmxStatus VMX_CALL VmxOpen(VmxText* name, VmxShort* mode, VmxShort* share,
                                       VmxHandle* handle, VmxText* access) {
  (void)access;
  if (*mode != 0 || *share != 3) return VMX_BAD_MODE;
  if (LengthOf(name) == 7 && memcmp(BytesOf(name), "missing", 7) == 0) return VMX_CANNOT_OPEN;
#ifdef _WIN32
  if (!Set(name, "opened:", BytesOf(name), LengthOf(name), "")) return VMX_BAD_ARGUMENT;
  calls = 0;
#else
  if (!Set(name, kFileName, "opened:", BytesOf(name), LengthOf(name), "")) return VMX_BAD_ARGUMENT;
#endif
  *handle = kHandle;
  return VMX_OK;
}

FAKE_EXPORT VmxStatus VMX_CALL VmxBOF(VmxHandle* handle, VmxShort* index) {
  return *handle == kHandle && *index == 5 ? VMX_OK : VMX_BAD_HANDLE;
}

FAKE_EXPORT VmxStatus VMX_CALL VmxGet(VmxHandle* handle, VmxShort* index, VmxShort* operation,
                                      VmxText* probe, VmxText* key, VmxText* entry,
                                      VmxValue* extra) {
  if (*handle != kHandle || *index != 5) return VMX_BAD_HANDLE;
  if (LengthOf(probe) == 4 && memcmp(BytesOf(probe), "swap", 4) == 0) {
    const VmxText given = *probe;
    *probe = *key;
    *key = given;
    return VMX_OK;
  }
#ifdef _WIN32
  if (!ValueIsWhatWasLeft(extra)) return kValueChanged;
  if (!Set(key, "", BytesOf(probe), LengthOf(probe), "!") ||
      !Set(entry, "", BytesOf(entry), LengthOf(entry), "e") || !GrowValue(extra)) {
    return VMX_BAD_ARGUMENT;
  }
#else
  if (!Set(key, kKey, "", BytesOf(probe), LengthOf(probe), "!") ||
      !Set(entry, kEntry, "", BytesOf(entry), LengthOf(entry), "e")) {
    return VMX_BAD_ARGUMENT;
  }
  VmxText text = extra->text;
  if (!Set(&extra->text, kExtraText, "", BytesOf(&text), LengthOf(&text), "x")) {
    return VMX_BAD_ARGUMENT;
  }
  extra->kind = VMX_VALUE_NUMBER;
  extra->number += 1;
#endif
  return (VmxStatus)(*operation - VMX_NEXT_READ);
}

#ifndef FAKE_WITHOUT_CLOSE
FAKE_EXPORT VmxStatus VMX_CALL VmxClose(VmxHandle* handle) {
  return *handle == kHandle ? VMX_OK : VMX_BAD_HANDLE;
}
#endif
