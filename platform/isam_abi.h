/* The C interface of the phonebook's ISAM library (libvbis4032.so, vbis4032.dll).
 *
 * Plain C with no link dependency: Corvane's loader resolves the four operations by name at
 * run time, and the library itself includes this file to export them. Every argument is
 * passed by reference.
 *
 * Texts are counted byte strings (Windows-1252; a zero byte is an ordinary byte). The caller
 * hands in its own bytes; the library never writes into them. A text marked "in and out" may
 * be replaced: the library then points the VmxText at bytes of its own, which stay valid
 * until the next call into the library from the same thread. Callers copy them at once.
 */
#ifndef CORVANE_PLATFORM_ISAM_ABI_H
#define CORVANE_PLATFORM_ISAM_ABI_H

#include <stdint.h>

#ifdef _WIN32
#define VMX_CALL __stdcall
#else
#define VMX_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef int16_t VmxStatus;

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

/* fileName: in and out, the data file's name without extension; replaced by the name of
 *   the file actually opened.
 * mode: 0 opens read only, the only mode there is. share: which access others keep
 *   (1 read, 2 write, 3 both); accepted and not enforced.
 * handle: out, the handle for the other operations; 0 when the open fails.
 * accessText: in, the access text the library was licensed with. */
typedef VmxStatus(VMX_CALL* VmxOpenFunction)(VmxText* fileName, const int16_t* mode,
                                             const int16_t* share, int32_t* handle,
                                             const VmxText* accessText);

/* Places the position of one index before its first entry. */
typedef VmxStatus(VMX_CALL* VmxBOFFunction)(const int32_t* handle, const int16_t* index);

/* probe: in and out, the key sought by a keyed read. key: in and out, the key of the entry
 * read. entryText: in and out, the entry's record number as decimal text. extra: in and out,
 * the entry's record number as a number. A keyed read delivers nothing: its status says
 * whether an entry not below the probe exists, and the next read delivers that entry. */
typedef VmxStatus(VMX_CALL* VmxGetFunction)(const int32_t* handle, const int16_t* index,
                                            const int16_t* operation, VmxText* probe, VmxText* key,
                                            VmxText* entryText, VmxValue* extra);

/* Closes what the open opened; the handle is no longer valid afterwards. */
typedef VmxStatus(VMX_CALL* VmxCloseFunction)(const int32_t* handle);

#ifdef __cplusplus
}
#endif

#endif /* CORVANE_PLATFORM_ISAM_ABI_H */
