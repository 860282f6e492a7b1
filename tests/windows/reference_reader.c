/* Reads Corvane's references the way the address-book provider does: opens the references'
 * key, enumerates its subkeys and queries each stored value by name, with the single-byte
 * registry routines. Prints one block per reference:
 *   [<name>]
 *   <value name>=<text>        (only the values that exist; a value that is not text fails)
 * Exit status 0 when read, 1 when the key cannot be opened, 2 on a value of the wrong type. */

#include <stdio.h>
#include <windows.h>

static const char kReferences[] = "Software\\VB and VBA Program Settings\\NIMBRA\\Address Books";
static const char* const kValues[] = {
    "DisplayName", "Path",        "EmailField",  "EmailType",      "DisplayNameFormat",
    "SearchField", "SearchValue", "SearchLogic", "SearchValueTwo", "OmitBlankAddresses"};

int main(void) {
  HKEY references;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kReferences, 0, KEY_READ, &references) != ERROR_SUCCESS) {
    fprintf(stderr, "reference_reader: cannot open HKEY_CURRENT_USER\\%s\n", kReferences);
    return 1;
  }
  int status = 0;
  for (DWORD index = 0;; ++index) {
    char name[256];
    DWORD nameSize = sizeof name;
    const LONG found = RegEnumKeyExA(references, index, name, &nameSize, NULL, NULL, NULL, NULL);
    if (found == ERROR_NO_MORE_ITEMS) break;
    if (found != ERROR_SUCCESS) {
      fprintf(stderr, "reference_reader: enumeration failed with %ld\n", (long)found);
      status = 1;
      break;
    }
    HKEY reference;
    if (RegOpenKeyExA(references, name, 0, KEY_READ, &reference) != ERROR_SUCCESS) {
      fprintf(stderr, "reference_reader: cannot open %s\n", name);
      status = 1;
      continue;
    }
    printf("[%s]\n", name);
    for (size_t i = 0; i < sizeof kValues / sizeof kValues[0]; ++i) {
      char text[1024];
      DWORD type = 0;
      DWORD size = sizeof text - 1;
      if (RegQueryValueExA(reference, kValues[i], NULL, &type, (BYTE*)text, &size) !=
          ERROR_SUCCESS) {
        continue;
      }
      if (type != REG_SZ) {
        fprintf(stderr, "reference_reader: %s\\%s is not text (type %lu)\n", name, kValues[i],
                (unsigned long)type);
        status = 2;
        continue;
      }
      text[size] = '\0';
      printf("%s=%s\n", kValues[i], text);
    }
    RegCloseKey(reference);
  }
  RegCloseKey(references);
  return status;
}
