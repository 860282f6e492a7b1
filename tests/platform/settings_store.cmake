# The settings store: the shared table of behaviours against this build's backend, and
# each backend's own cases (the registry's run under Wine).
if(WIN32)
  corvane_add_test(NAME settings_store_tests
    SOURCES settings_store_behaviour_test.cpp settings_store_registry_test.cpp
    LIBS corvane_platform)
else()
  corvane_add_test(NAME settings_store_tests
    SOURCES settings_store_behaviour_test.cpp settings_store_sqlite_test.cpp
            settings_store_tool_test.cpp
    LIBS corvane_platform SQLite::SQLite3)
  add_dependencies(settings_store_tests corvane-settings)
  target_compile_definitions(settings_store_tests PRIVATE
    CORVANE_SETTINGS_TOOL="$<TARGET_FILE:corvane-settings>")
endif()
