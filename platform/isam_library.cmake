# The loader of the phonebook's ISAM library. Nothing here links the library.
target_sources(corvane_platform PRIVATE isam_library.cpp)
if(WIN32)
  target_sources(corvane_platform PRIVATE win32/isam_loader_win32.cpp)
else()
  target_sources(corvane_platform PRIVATE posix/isam_loader_posix.cpp)
endif()
