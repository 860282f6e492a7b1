# corvane_add_test(NAME <target> SOURCES <files...> LIBS <libs...> [QT] [ENV <VAR=value...>])
#
# Builds one GoogleTest executable. Natively each test case becomes a CTest test; in the
# Windows build the executable is one CTest test that the Wine wrapper runs and checks.
# QT tests get a main that runs Qt offscreen with a QApplication.
function(corvane_add_test)
  cmake_parse_arguments(T "QT" "NAME" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  if(T_QT)
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} corvane_qt_test_main GTest::gmock)
  else()
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest_main GTest::gmock)
  endif()
  set(_env "XDG_RUNTIME_DIR=${CMAKE_BINARY_DIR}/test-runtime" "QT_QPA_PLATFORM=offscreen" ${T_ENV})
  if(CMAKE_CROSSCOMPILING)
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
    list(APPEND _env "WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix")
    if(T_QT)
      # Qt beside the test; Wine hands WINEQT_ variables to the program as QT_ ones, and the
      # offscreen platform reads its faces from this folder.
      corvane_deploy_windows_runtime(${T_NAME} TEST)
      list(APPEND _env "WINEQT_QPA_FONTDIR=Z:/usr/share/fonts/truetype/liberation")
    endif()
    set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT "${_env}")
  else()
    gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 120 PROPERTIES ENVIRONMENT "${_env}")
  endif()
endfunction()
