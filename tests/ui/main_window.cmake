corvane_add_test(NAME main_window_tests QT
  SOURCES main_window_fixture.h main_window_load_test.cpp main_window_commands_test.cpp
          main_window_layout_test.cpp main_window_toolbar_test.cpp
  LIBS corvane_ui corvane_test_support)

# The screenshot tour (tools/screenshots runs it): not a test. Other windows add their
# scenes in tests/ui/screens_<window>.cpp files, which are picked up here.
file(GLOB _corvane_scene_files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/screens_*.cpp)
add_executable(screenshot_tour screenshot_tour.h screenshot_tour.cpp ${_corvane_scene_files})
target_include_directories(screenshot_tour PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(screenshot_tour PRIVATE corvane_ui corvane_test_support Qt6::Test)
set_target_properties(screenshot_tour PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
