/* The exported operations of the phonebook ISAM library. The argument types, statuses and
 * operation codes are those of platform/isam_abi.h, which Corvane's loader shares without
 * linking this library.
 *
 * On Windows the texts are BSTRs of single-byte text and the extra value a VARIANT, which it
 * replaces through oleaut32 as a library for Visual Basic callers does.
 *
 * Data: "<name>.isd" is an SQLite database (see phonebook_format.h). Keys compare byte by
 * byte as unsigned bytes, so a probe ending in byte 0x80 sorts between the keys around it.
 */
#ifndef CORVANE_ISAM_VBIS4032_H
#define CORVANE_ISAM_VBIS4032_H

#include "platform/isam_abi.h"

#if defined(_WIN32)
/* Exported by their plain names through vbis4032.def, as callers find them. */
#define VMX_EXPORT
#else
#define VMX_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

VMX_EXPORT VmxStatus VMX_CALL VmxOpen(VmxText* fileName, VmxShort* mode, VmxShort* share,
                                      VmxHandle* handle, VmxText* accessText);
VMX_EXPORT VmxStatus VMX_CALL VmxBOF(VmxHandle* handle, VmxShort* index);
VMX_EXPORT VmxStatus VMX_CALL VmxGet(VmxHandle* handle, VmxShort* index, VmxShort* operation,
                                     VmxText* probe, VmxText* key, VmxText* entryText,
                                     VmxValue* extra);
VMX_EXPORT VmxStatus VMX_CALL VmxClose(VmxHandle* handle);

#ifdef __cplusplus
}
#endif

#endif /* CORVANE_ISAM_VBIS4032_H */
