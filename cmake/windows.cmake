# The Windows program: the mingw-w64 cross build plus Qt for Windows x86 (qtbase, built from
# Debian's source by tools/windows-deps, which also finds it in its cache or unpacks it from
# the shared toolchains). CORVANE_QT_WINDOWS may name a prefix of its own.
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
# Which programs link the runtime in and which link its DLLs is the project's to say
# (cmake/CorvaneWindowsRuntime.cmake).
set(CMAKE_EXE_LINKER_FLAGS_INIT "")

if(NOT CORVANE_QT_WINDOWS AND DEFINED ENV{CORVANE_QT_WINDOWS})
  set(CORVANE_QT_WINDOWS "$ENV{CORVANE_QT_WINDOWS}")
endif()
if(NOT CORVANE_QT_WINDOWS)
  execute_process(
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/../tools/windows-deps qt x86
    OUTPUT_VARIABLE _corvane_qt
    OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE _corvane_qt_result)
  if(NOT _corvane_qt_result EQUAL 0)
    message(FATAL_ERROR "tools/windows-deps qt could not provide Qt for Windows")
  endif()
  set(CORVANE_QT_WINDOWS "${_corvane_qt}" CACHE PATH "Qt for Windows prefix" FORCE)
endif()
# try_compile projects read this file again and need the same prefix.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES CORVANE_QT_WINDOWS)

list(PREPEND CMAKE_PREFIX_PATH "${CORVANE_QT_WINDOWS}/lib/cmake")
list(PREPEND CMAKE_FIND_ROOT_PATH "${CORVANE_QT_WINDOWS}")
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# moc, rcc and uic are the host's.
set(QT_HOST_PATH /usr)
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)
