/* A stand-in for the messaging system's mail control panel (mlcfg32.cpl), put into a test
 * prefix's system folder: when the control panel opens it, it appends one line to
 * mlcfg32-started.txt beside itself and closes again. */

#include <stdio.h>
#include <string.h>
#include <windows.h>
/* cpl.h needs windows.h first. */
#include <cpl.h>

static HINSTANCE self;

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  (void)reserved;
  if (reason == DLL_PROCESS_ATTACH) self = instance;
  return TRUE;
}

static void RecordStart(void) {
  char path[MAX_PATH];
  const DWORD length = GetModuleFileNameA(self, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return;
  char* slash = strrchr(path, '\\');
  if (!slash || (size_t)(slash - path) + sizeof "\\mlcfg32-started.txt" > MAX_PATH) return;
  strcpy(slash, "\\mlcfg32-started.txt");
  FILE* file = fopen(path, "a");
  if (!file) return;
  fputs("started\n", file);
  fclose(file);
}

__declspec(dllexport) LONG CALLBACK
    CPlApplet(HWND window, UINT message, LPARAM first, LPARAM second) {
  (void)window;
  (void)first;
  switch (message) {
    case CPL_INIT:
      return TRUE;
    case CPL_GETCOUNT:
      return 1;
    case CPL_INQUIRE: {
      CPLINFO* info = (CPLINFO*)second;
      info->idIcon = 0;
      info->idName = 0;
      info->idInfo = 0;
      info->lData = 0;
      return 0;
    }
    case CPL_NEWINQUIRE: {
      NEWCPLINFOA* info = (NEWCPLINFOA*)second;
      memset(info, 0, sizeof *info);
      info->dwSize = sizeof *info;
      strcpy(info->szName, "Mail");
      strcpy(info->szInfo, "Mail profiles");
      return 0;
    }
    case CPL_DBLCLK:
      RecordStart();
      return 0;
    default:
      return 0;
  }
}
