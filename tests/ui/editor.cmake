corvane_add_test(NAME editor_tests QT
  SOURCES editor_fixture.h editor_load_test.cpp editor_apply_test.cpp editor_new_test.cpp
          search_controls_test.cpp categories_window_test.cpp
  LIBS corvane_ui corvane_test_support)

# The editor's scenes of the screenshot tour build the sample phonebook and read it through
# the ISAM stand-in, which the tour loads from its own folder.
if(TARGET screenshot_tour AND TARGET vbis4032_builder)
  set_source_files_properties(screens_editor.cpp PROPERTIES
    COMPILE_DEFINITIONS "CORVANE_SOURCE_DIR=\"${PROJECT_SOURCE_DIR}\"")
  target_link_libraries(screenshot_tour PRIVATE vbis4032_builder)
  add_dependencies(screenshot_tour vbis4032)
endif()
