/* Reads Corvane's references the way the address-book provider does: opens the references'
 * key, enumerates its subkeys and queries each stored value by name, with the single-byte
 * registry routines. Prints one block per reference:
 *   [<name>]
 *   <value name>=<text>        (only the values that exist; a value that is not text fails)
 * Exit status 0 when read, 1 when the key cannot be opened, 2 on a value of the wrong type.
 *
 * reference_reader --services reads the messaging system's service file as its programs do:
 * mapisvc.inf in the system directory the system gives this (32-bit) program, through the
 * profile routines. Prints every section and its entries as
 *   [<section>]
 *   <key>=<value>
 * Exit status 0 when read, 1 when the file has no sections. */

#include <stdio.h>
#include <string.h>
#include <windows.h>

static const char kReferences[] = "Software\\VB and VBA Program Settings\\NIMBRA\\Address Books";
static const char* const kValues[] = {
    "DisplayName", "Path",        "EmailField",  "EmailType",      "DisplayNameFormat",
    "SearchField", "SearchValue", "SearchLogic", "SearchValueTwo", "OmitBlankAddresses"};

static int ReadServices(void) {
  char path[MAX_PATH];
  const UINT length = GetSystemDirectoryA(path, MAX_PATH);
  if (length == 0 || length + sizeof "\\mapisvc.inf" > MAX_PATH) {
    fprintf(stderr, "reference_reader: no system directory\n");
    return 1;
  }
  strcat(path, "\\mapisvc.inf");
  fprintf(stderr, "reference_reader: reading %s\n", path);
  static char names[32768];
  static char entries[32768];
  const DWORD size = GetPrivateProfileSectionNamesA(names, sizeof names, path);
  if (size == 0) {
    fprintf(stderr, "reference_reader: %s has no sections\n", path);
    return 1;
  }
  for (const char* name = names; *name; name += strlen(name) + 1) {
    printf("[%s]\n", name);
    GetPrivateProfileSectionA(name, entries, sizeof entries, path);
    for (const char* entry = entries; *entry; entry += strlen(entry) + 1) printf("%s\n", entry);
  }
  return 0;
}

int main(int argc, char** argv) {
  if (argc > 1 && strcmp(argv[1], "--services") == 0) return ReadServices();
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
