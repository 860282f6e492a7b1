# The overlay walk through the ISAM stand-in, and reading the category names.
if(NOT WIN32)
  add_executable(phonebook_bench phonebook_bench.cpp)
  target_link_libraries(phonebook_bench PRIVATE corvane_phonebook vbis4032_builder
                        benchmark::benchmark)
  target_compile_definitions(phonebook_bench PRIVATE
    CORVANE_STANDIN_LIBRARY="$<TARGET_FILE:vbis4032>")
  add_dependencies(phonebook_bench vbis4032)
  set_target_properties(phonebook_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endif()
