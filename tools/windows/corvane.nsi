; Corvane's Windows installer (NSIS, makensis on the build machine; tools/package-windows).
;   makensis -DSTAGE=<installed tree> -DVERSION=<x.y.z> -DOUTFILE=<setup.exe> corvane.nsi
; Installs the program folder into Program Files (Program Files (x86) on 64-bit Windows) with
; Start-menu entries for the program and its user guide, and an uninstaller.
; Silent: setup.exe /S [/D=<folder>]. The uninstaller removes what the installer put there and
; nothing else: the references and other per-user settings in the registry, and the service
; file's entries, stay as the user left them.
; Over an earlier install the installer first has that install's uninstaller remove its files
; (the settings stay), so no file of the old version is left beside the new ones. While a
; Corvane program of the folder runs, it asks to close it; silently it fails (status 2) and
; changes nothing.
;   makensis ... -DSTAGE_LIST=<uninstall list> -DSTAGE_PROGRAMS=<in-use checks> corvane.nsi

; A 32-bit installer for a 32-bit program: on 64-bit Windows its files go where 32-bit
; programs live and its registry keys into the 32-bit view (WOW6432Node), where the system
; keeps a 32-bit program's uninstall entry.
Target x86-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include "MUI2.nsh"
!include "FileFunc.nsh"

!define PRODUCT "Corvane"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Corvane"

Name "${PRODUCT} ${VERSION}"
; A file that cannot be written fails the install (Retry or Cancel; silently, Cancel): never
; an install reported done with an old file left in place.
AllowSkipFiles off
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES32\${PRODUCT}"
InstallDirRegKey HKLM "Software\${PRODUCT}" "InstallDir"

; Corvane's licence first; the notices of what ships beside it are in the program folder.
!insertmacro MUI_PAGE_LICENSE "${STAGE}\LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Function .onInit
  SetRegView 32
FunctionEnd

Function un.onInit
  SetRegView 32
FunctionEnd

; FindInUse: $R0 names a program file of the install; when it is there and cannot be opened
; for writing (a running program or a library it loaded), $InUse becomes its name.
Var InUse
Function FindInUse
  IfFileExists "$R0" 0 done
  ClearErrors
  FileOpen $R1 "$R0" a
  IfErrors busy
  FileClose $R1
  Goto done
busy:
  StrCpy $InUse "$R0"
done:
FunctionEnd

Section "Corvane"
  ; The files the install replaces must be free: a running Corvane holds its program and
  ; libraries open.
retry:
  StrCpy $InUse ""
  !include "${STAGE_PROGRAMS}"
  StrCmp $InUse "" free
  MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "Corvane is running ($InUse is in use).$\r$\n$\r$\nClose Corvane, then choose Retry." /SD IDCANCEL IDRETRY retry
  DetailPrint "Corvane is running: nothing was installed."
  SetErrorLevel 2
  Quit
free:
  ; An earlier install's own uninstaller removes its files (and none of the user's settings);
  ; _?= keeps it in place, so that it has ended when ExecWait returns.
  IfFileExists "$INSTDIR\uninstall.exe" 0 fresh
  ClearErrors
  ExecWait '"$INSTDIR\uninstall.exe" /S _?=$INSTDIR' $0
  IfErrors removal_failed
  IntCmp $0 0 fresh
removal_failed:
  MessageBox MB_OK|MB_ICONSTOP "The Corvane installed in $INSTDIR could not be removed (status $0); the install stopped." /SD IDOK
  SetErrorLevel 2
  Quit
fresh:
  SetOutPath "$INSTDIR"
  File /r "${STAGE}\*.*"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  SetShellVarContext all
  CreateDirectory "$SMPROGRAMS\${PRODUCT}"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}\${PRODUCT}.lnk" "$INSTDIR\corvane.exe"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}\${PRODUCT} User Guide.lnk" "$INSTDIR\user-guide.txt"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}\Uninstall ${PRODUCT}.lnk" "$INSTDIR\uninstall.exe"

  WriteRegStr HKLM "Software\${PRODUCT}" "InstallDir" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Corvane developers"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\corvane.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ; The size Add/Remove Programs shows, in KB.
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  IntFmt $0 "0x%08X" $0
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" "$0"
SectionEnd

Section "Uninstall"
  ; The files this installer put there (the list is generated from the installed tree).
  !include "${STAGE_LIST}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"

  SetShellVarContext all
  Delete "$SMPROGRAMS\${PRODUCT}\${PRODUCT}.lnk"
  Delete "$SMPROGRAMS\${PRODUCT}\${PRODUCT} User Guide.lnk"
  Delete "$SMPROGRAMS\${PRODUCT}\Uninstall ${PRODUCT}.lnk"
  RMDir "$SMPROGRAMS\${PRODUCT}"

  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  DeleteRegKey HKLM "Software\${PRODUCT}"
SectionEnd
