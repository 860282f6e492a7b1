/* The exported operations of the phonebook ISAM library. The argument types, statuses and
 * operation codes are those of platform/isam_abi.h, which Corvane's loader shares without
 * linking this library.
 *
 * Data: "<name>.isd" is an SQLite database (see phonebook_format.h). Keys compare byte by
 * byte as unsigned bytes, so a probe ending in byte 0x80 sorts between the keys around it.
 */
#ifndef CORVANE_ISAM_VBIS4032_H
#define CORVANE_ISAM_VBIS4032_H

#include "platform/isam_abi.h"

#if defined(_WIN32)
#define VMX_EXPORT __declspec(dllexport)
#else
#define VMX_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

VMX_EXPORT VmxStatus VMX_CALL VmxOpen(VmxText* fileName, const int16_t* mode, const int16_t* share,
                                      int32_t* handle, const VmxText* accessText);
VMX_EXPORT VmxStatus VMX_CALL VmxBOF(const int32_t* handle, const int16_t* index);
VMX_EXPORT VmxStatus VMX_CALL VmxGet(const int32_t* handle, const int16_t* index,
                                     const int16_t* operation, VmxText* probe, VmxText* key,
                                     VmxText* entryText, VmxValue* extra);
VMX_EXPORT VmxStatus VMX_CALL VmxClose(const int32_t* handle);

#ifdef __cplusplus
}
#endif

#endif /* CORVANE_ISAM_VBIS4032_H */
