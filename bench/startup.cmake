# Start-up to the first drawn main window, beside a bare Qt window (time and peak memory).
if(CORVANE_WITH_QT AND NOT WIN32)
  add_executable(startup_bench startup_bench.cpp)
  target_link_libraries(startup_bench PRIVATE corvane_ui benchmark::benchmark)
  set_target_properties(startup_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endif()
