# corvane_version_info(<target> <description>): gives a Windows program or library a
# VERSIONINFO resource (product, version, description, copyright, file names), which the
# system's file properties show. The copyright is LICENSE's first copyright line.
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE _corvane_copyright REGEX "^Copyright " LIMIT_COUNT 1)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PROJECT_SOURCE_DIR}/LICENSE)

function(corvane_version_info target description)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    set(suffix .exe)
    set(file_type 0x1L) # VFT_APP
  else()
    set(suffix .dll)
    set(file_type 0x2L) # VFT_DLL
  endif()
  set(version ${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0)
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}-version.rc)
  # Text values are zero-terminated ("\0"); 0x0409 04b0 is US English in UTF-16.
  file(WRITE ${rc}.in [=[
1 VERSIONINFO
FILEVERSION @version@
PRODUCTVERSION @version@
FILEFLAGSMASK 0x3fL
FILEFLAGS 0x0L
FILEOS 0x40004L
FILETYPE @file_type@
FILESUBTYPE 0x0L
BEGIN
  BLOCK "StringFileInfo"
  BEGIN
    BLOCK "040904b0"
    BEGIN
      VALUE "CompanyName", "Corvane developers\0"
      VALUE "FileDescription", "@description@\0"
      VALUE "FileVersion", "@PROJECT_VERSION@\0"
      VALUE "InternalName", "@target@\0"
      VALUE "LegalCopyright", "@_corvane_copyright@\0"
      VALUE "OriginalFilename", "@target@@suffix@\0"
      VALUE "ProductName", "Corvane\0"
      VALUE "ProductVersion", "@PROJECT_VERSION@\0"
    END
  END
  BLOCK "VarFileInfo"
  BEGIN
    VALUE "Translation", 0x409, 1200
  END
END
]=])
  configure_file(${rc}.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
endfunction()
