# INI files, the system directory and program start: the messaging code's platform layer.
target_sources(corvane_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ini_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ini_file_io.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ini_files_portable.cpp
  ${CMAKE_CURRENT_LIST_DIR}/system_directory.cpp)
if(WIN32)
  target_sources(corvane_platform PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/win32/ini_files_win32.cpp
    ${CMAKE_CURRENT_LIST_DIR}/win32/program_starter_win32.cpp)
else()
  target_sources(corvane_platform PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/posix/program_starter_posix.cpp)
endif()
