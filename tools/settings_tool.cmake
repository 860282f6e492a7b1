# corvane-settings: reads and writes the settings store from scripts (the demo home, the
# reliability tests' helper processes).
add_executable(corvane-settings settings_tool.cpp)
target_link_libraries(corvane-settings PRIVATE corvane_platform)
set_target_properties(corvane-settings PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
