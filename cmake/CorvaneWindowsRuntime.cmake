# What a Windows Corvane needs beside corvane.exe (a cross build has no windeployqt): the Qt
# DLLs, the plugins Qt looks for in the program's folder, and the mingw-w64 runtime that the
# Qt DLLs were linked against (and Corvane's Qt programs with them; see below).
#   CORVANE_WINDOWS_RUNTIME_DLLS      files for the program's folder
#   CORVANE_WINDOWS_RUNTIME_PLUGINS   <folder>/<file> pairs under the program's folder
#
# A program that loads Qt links the runtime's DLLs, as Qt does; every other one links the
# runtime in. On x86 an exception is unwound with the DWARF tables that each module registers
# when it loads, and a module registers them with the libgcc_s_dw2-1.dll of the process when
# there is one: a Qt program with a libgcc of its own would throw with an unwinder that knows
# none of its frames, and end in abort (exit 3) at its first exception.
add_link_options(
  "$<$<AND:$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>,$<NOT:$<BOOL:$<TARGET_PROPERTY:CORVANE_QT_PROGRAM>>>>:-static;-static-libgcc;-static-libstdc++>")

set(_qt_bin ${CORVANE_QT_WINDOWS}/bin)
set(_qt_plugins ${CORVANE_QT_WINDOWS}/plugins)
set(CORVANE_WINDOWS_RUNTIME_DLLS ${_qt_bin}/Qt6Core.dll ${_qt_bin}/Qt6Gui.dll ${_qt_bin}/Qt6Widgets.dll)
# The x86 runtime unwinds with DWARF-2 tables (libgcc_s_dw2-1), not SEH.
foreach(dll libstdc++-6.dll libgcc_s_dw2-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                  OUTPUT_VARIABLE _path OUTPUT_STRIP_TRAILING_WHITESPACE)
  get_filename_component(_path ${_path} REALPATH)
  if(NOT EXISTS ${_path})
    message(FATAL_ERROR "The mingw-w64 runtime's ${dll} is not installed")
  endif()
  list(APPEND CORVANE_WINDOWS_RUNTIME_DLLS ${_path})
endforeach()
# The platform and the system's style only: every picture the program shows is a PNG, which
# QtGui reads itself, so no image format plugin ships (Qt would load each one it finds).
set(CORVANE_WINDOWS_RUNTIME_PLUGINS
  platforms/qwindows.dll
  styles/qwindowsvistastyle.dll)

# corvane_deploy_windows_runtime(<target> [TEST]): copies the runtime beside <target>'s file
# after each build, so the program runs from the build tree; a TEST also gets the offscreen
# platform.
function(corvane_deploy_windows_runtime target)
  set_property(TARGET ${target} PROPERTY CORVANE_QT_PROGRAM ON)
  set(dlls ${CORVANE_WINDOWS_RUNTIME_DLLS})
  set(plugins ${CORVANE_WINDOWS_RUNTIME_PLUGINS})
  if("TEST" IN_LIST ARGN)
    list(APPEND dlls ${_qt_bin}/Qt6Test.dll)
    list(APPEND plugins platforms/qoffscreen.dll)
  endif()
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${dlls}
            $<TARGET_FILE_DIR:${target}>
    VERBATIM)
  foreach(plugin IN LISTS plugins)
    get_filename_component(folder ${plugin} DIRECTORY)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E make_directory $<TARGET_FILE_DIR:${target}>/${folder}
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${_qt_plugins}/${plugin}
              $<TARGET_FILE_DIR:${target}>/${folder}
      VERBATIM)
  endforeach()
endfunction()

# corvane_install_windows_runtime(<destination>)
function(corvane_install_windows_runtime destination)
  install(FILES ${CORVANE_WINDOWS_RUNTIME_DLLS} DESTINATION ${destination})
  foreach(plugin IN LISTS CORVANE_WINDOWS_RUNTIME_PLUGINS)
    get_filename_component(folder ${plugin} DIRECTORY)
    install(FILES ${_qt_plugins}/${plugin} DESTINATION ${destination}/${folder})
  endforeach()
endfunction()

# corvane_install_windows_licences(<destination>): Corvane's licence (LICENSE.txt), the notices
# that say which licence covers each program file (NOTICES.txt) and, in licenses/, the full
# texts they name: Debian's copyright files of the sources that the shipped Qt, the mingw-w64
# runtime and SQLite were built from, the GPL and LGPL they refer to, and how Qt was built.
# All with the system's line ends, so that the system's editor shows them.
function(corvane_install_windows_licences destination)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/licences)
  set(texts
    LICENSE.txt=${PROJECT_SOURCE_DIR}/LICENSE
    licenses/qt.txt=/usr/share/doc/libqt6core6/copyright
    licenses/qt-build.txt=${CORVANE_QT_WINDOWS}/MANIFEST
    licenses/sqlite.txt=/usr/share/doc/libsqlite3-0/copyright
    licenses/mingw-w64.txt=/usr/share/doc/mingw-w64-common/copyright
    licenses/gcc-runtime.txt=/usr/share/doc/gcc-mingw-w64-base/copyright
    licenses/LGPL-3.txt=/usr/share/common-licenses/LGPL-3
    licenses/GPL-3.txt=/usr/share/common-licenses/GPL-3)
  foreach(text IN LISTS texts)
    string(REPLACE "=" ";" pair ${text})
    list(GET pair 0 name)
    list(GET pair 1 source)
    if(NOT EXISTS ${source})
      message(FATAL_ERROR "No ${source} for the Windows package's ${name}")
    endif()
    # Read and written as they are (configure_file would replace @...@ and ${...} in them).
    file(READ ${source} content)
    file(GENERATE OUTPUT ${out}/${name} CONTENT "${content}" NEWLINE_STYLE CRLF)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
    get_filename_component(folder ${name} DIRECTORY)
    install(FILES ${out}/${name} DESTINATION ${destination}/${folder})
  endforeach()
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/NOTICES.txt.in ${out}/NOTICES.txt @ONLY
                 NEWLINE_STYLE CRLF)
  install(FILES ${out}/NOTICES.txt DESTINATION ${destination})
endfunction()
