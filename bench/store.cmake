# The reference listing on the portable store.
if(NOT WIN32)
  add_executable(store_bench store_bench.cpp)
  target_link_libraries(store_bench PRIVATE corvane_store benchmark::benchmark)
  set_target_properties(store_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endif()
