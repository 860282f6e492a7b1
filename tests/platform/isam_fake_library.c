/* A stand-in for the phonebook library that shows what crosses the loader's boundary. It is
 * built under the library's own file name into folders beside test programs; built with
 * FAKE_WITHOUT_CLOSE it lacks one of the four operations.
 *
 * VmxOpen: handle 41, the file name replaced by "opened:" and the name; "missing" fails.
 * VmxGet: the key becomes the probe and "!", the entry text grows by "e" each call, the extra
 *   value becomes a number one above what it held and its text grows by "x"; the status is
 *   the operation code less 8194, so a next read succeeds. A probe "swap" instead points the
 *   probe and the key at each other's bytes, as the caller handed them in. */
#include <string.h>

#include "platform/isam_abi.h"

#ifdef _WIN32
#define FAKE_EXPORT __declspec(dllexport)
#else
#define FAKE_EXPORT __attribute__((visibility("default")))
#endif

enum { kHandle = 41, kCapacity = 512 };

static char fileName[kCapacity], key[kCapacity], entry[kCapacity], extraText[kCapacity];

static int Copy(char* storage, const VmxText* text, const char* suffix, VmxText* out) {
  size_t length = (size_t)text->length, extra = strlen(suffix);
  if (length + extra > kCapacity) return 0;
  if (length) memmove(storage, text->bytes, length);
  memcpy(storage + length, suffix, extra);
  out->bytes = storage;
  out->length = (int32_t)(length + extra);
  return 1;
}

FAKE_EXPORT VmxStatus VMX_CALL VmxOpen(VmxText* name, const int16_t* mode, const int16_t* share,
                                       int32_t* handle, const VmxText* access) {
  VmxText given = *name;
  (void)access;
  if (*mode != 0 || *share != 3) return VMX_BAD_MODE;
  if (given.length == 7 && memcmp(given.bytes, "missing", 7) == 0) return VMX_CANNOT_OPEN;
  /* The prefix goes first, so the name is copied behind it. */
  if ((size_t)given.length + 7 > kCapacity) return VMX_BAD_ARGUMENT;
  memmove(fileName + 7, given.bytes, (size_t)given.length);
  memcpy(fileName, "opened:", 7);
  name->bytes = fileName;
  name->length = given.length + 7;
  *handle = kHandle;
  return VMX_OK;
}

FAKE_EXPORT VmxStatus VMX_CALL VmxBOF(const int32_t* handle, const int16_t* index) {
  return *handle == kHandle && *index == 5 ? VMX_OK : VMX_BAD_HANDLE;
}

FAKE_EXPORT VmxStatus VMX_CALL VmxGet(const int32_t* handle, const int16_t* index,
                                      const int16_t* operation, VmxText* probe, VmxText* keyText,
                                      VmxText* entryText, VmxValue* extra) {
  if (*handle != kHandle || *index != 5) return VMX_BAD_HANDLE;
  if (probe->length == 4 && memcmp(probe->bytes, "swap", 4) == 0) {
    const VmxText given = *probe;
    *probe = *keyText;
    *keyText = given;
    return VMX_OK;
  }
  if (!Copy(key, probe, "!", keyText) || !Copy(entry, entryText, "e", entryText)) {
    return VMX_BAD_ARGUMENT;
  }
  VmxText text = extra->text;
  if (!Copy(extraText, &text, "x", &extra->text)) return VMX_BAD_ARGUMENT;
  extra->kind = VMX_VALUE_NUMBER;
  extra->number += 1;
  return (VmxStatus)(*operation - VMX_NEXT_READ);
}

#ifndef FAKE_WITHOUT_CLOSE
FAKE_EXPORT VmxStatus VMX_CALL VmxClose(const int32_t* handle) {
  return *handle == kHandle ? VMX_OK : VMX_BAD_HANDLE;
}
#endif
