# The settings store's backends: the registry on Windows, SQLite everywhere else.
if(WIN32)
  target_sources(corvane_platform PRIVATE win32/registry_settings_store.cpp)
else()
  target_sources(corvane_platform PRIVATE posix/sqlite_settings_store.cpp)
endif()
