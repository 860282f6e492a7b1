# corvane-phonebook: builds a phonebook folder (~phone.isd, ~phone.ist) for the ISAM stand-in.
if(NOT WIN32)
  add_executable(corvane-phonebook ${CMAKE_CURRENT_LIST_DIR}/phonebook_tool.cpp)
  target_link_libraries(corvane-phonebook PRIVATE vbis4032_builder)
  set_target_properties(corvane-phonebook PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
endif()
