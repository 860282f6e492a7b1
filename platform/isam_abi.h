/* The C interface of the phonebook's ISAM library (vbis4032.dll, libvbis4032.so).
 *
 * Plain C with no link dependency: Corvane's loader resolves the four operations by name at
 * run time, and the stand-in library includes this file to export them. Every argument is
 * passed by reference.
 *
 * On Windows the library is one made for Visual Basic callers, and it is called exactly as
 * such a caller calls it: __stdcall, found by the plain names VmxOpen, VmxBOF, VmxGet and
 * VmxClose; a 16-bit integer as short*, the handle as long*; every text as a BSTR* whose
 * BSTR holds the text's single-byte (ANSI) bytes, its length counting bytes
 * (SysStringByteLen; a zero byte is an ordinary byte). The library may free such a BSTR and
 * store another (or a null one, the empty text) with oleaut32's allocator; the caller takes
 * back whatever it then finds and frees that with SysFreeString. The extra value is a
 * VARIANT*, VT_EMPTY at first, that the library may write into; the caller passes it on
 * unread and clears it with VariantClear at the end of its walk.
 *
 * Elsewhere texts are counted byte strings (Windows-1252; a zero byte is an ordinary byte).
 * The caller hands in its own bytes; the library never writes into them. A text marked "in
 * and out" may be replaced: the library then points the VmxText at bytes of its own, which
 * stay valid until the next call into the library from the same thread. Callers copy them
 * at once.
 */
#ifndef CORVANE_PLATFORM_ISAM_ABI_H
#define CORVANE_PLATFORM_ISAM_ABI_H

#include <stdint.h>

#ifdef _WIN32
/* The system headers need windows.h first. */
/* clang-format off */
#include <windows.h>
#include <oleauto.h>
/* clang-format on */
#define VMX_CALL __stdcall
#else
#define VMX_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Operation codes of VmxGet. */
#define VMX_KEYED_READ 0x2001 /* place the position before the first entry not below the probe */
#define VMX_NEXT_READ 0x2002  /* deliver the entry after the position and move past it */

/* Statuses: 0 is success, anything else a failure or the end of an index. */
#define VMX_OK 0
#define VMX_END_OF_INDEX 1  /* no (further) entry */
#define VMX_CANNOT_OPEN 2   /* no phonebook data file under that name */
#define VMX_BAD_HANDLE 3    /* handle not open (also 0, which a failed open leaves) */
#define VMX_BAD_INDEX 4     /* the file has no index of that number */
#define VMX_BAD_OPERATION 5 /* unknown VmxGet operation code */
#define VMX_NO_POSITION 6   /* next read on an index that was not positioned */
#define VMX_BAD_ARGUMENT 7  /* null argument or negative text length */
#define VMX_READ_FAILED 8   /* the data file could not be read */
#define VMX_BAD_MODE 9      /* open mode other than 0 (read only) */

#ifdef _WIN32

typedef short VmxStatus;
typedef short VmxShort;
typedef long VmxHandle;
typedef BSTR VmxText;
typedef VARIANT VmxValue;

#else

typedef int16_t VmxStatus;
typedef int16_t VmxShort;
typedef int32_t VmxHandle;

typedef struct VmxText {
  const char* bytes; /* may be null when length is 0 */
  int32_t length;
} VmxText;

/* The extra value of VmxGet: a value of any type. */
enum { VMX_VALUE_EMPTY = 0, VMX_VALUE_NUMBER = 1, VMX_VALUE_TEXT = 2 };
typedef struct VmxValue {
  int32_t kind;
  double number;
  VmxText text;
} VmxValue;

#endif

/* fileName: in and out, the data file's name without extension; replaced by the name of
 *   the file actually opened.
 * mode: 0 opens read only, the only mode there is. share: which access others keep
 *   (1 read, 2 write, 3 both); accepted and not enforced.
 * handle: out, the handle for the other operations; 0 when the open fails.
 * accessText: in, the access text the library was licensed with. */
typedef VmxStatus(VMX_CALL* VmxOpenFunction)(VmxText* fileName, VmxShort* mode, VmxShort* share,
                                             VmxHandle* handle, VmxText* accessText);

/* Places the position of one index before its first entry. */
typedef VmxStatus(VMX_CALL* VmxBOFFunction)(VmxHandle* handle, VmxShort* index);

/* probe: in and out, the key sought by a keyed read. key: in and out, the key of the entry
 * read. entryText: in and out, the entry's record number as decimal text. extra: in and out,
 * the entry's record number as a number. A keyed read delivers nothing: its status says
 * whether an entry not below the probe exists, and the next read delivers that entry. */
typedef VmxStatus(VMX_CALL* VmxGetFunction)(VmxHandle* handle, VmxShort* index, VmxShort* operation,
                                            VmxText* probe, VmxText* key, VmxText* entryText,
                                            VmxValue* extra);

/* Closes what the open opened; the handle is no longer valid afterwards. */
typedef VmxStatus(VMX_CALL* VmxCloseFunction)(VmxHandle* handle);

#ifdef __cplusplus
}
#endif

#endif /* CORVANE_PLATFORM_ISAM_ABI_H */
