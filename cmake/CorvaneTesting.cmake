# corvane_add_test(NAME <target> SOURCES <files...> LIBS <libs...> [QT] [ENV <VAR=value...>]
#                  [PLATFORMS <offscreen|windows>...] [WINDOWS_PLATFORM_ARGS <args...>])
#
# Builds one GoogleTest executable. Natively each test case becomes a CTest test; in the
# Windows build the executable is one CTest test that the Wine wrapper runs and checks.
# QT tests get a main that runs Qt offscreen with a QApplication. In the Windows build,
# PLATFORMS (default: offscreen) names the Qt platforms the executable runs on: "windows" is
# a second CTest test, <target>.WindowsPlatform, on the system's own windows in Wine's desktop
# on an X display (tools/wine-test), given WINDOWS_PLATFORM_ARGS (a --gtest_filter, say);
# those run one at a time, since windows of two programs on one desktop take the activation
# from each other.
function(corvane_add_test)
  cmake_parse_arguments(T "QT" "NAME" "SOURCES;LIBS;ENV;PLATFORMS;WINDOWS_PLATFORM_ARGS" ${ARGN})
  if(NOT T_PLATFORMS)
    set(T_PLATFORMS offscreen)
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  if(T_QT)
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} corvane_qt_test_main GTest::gmock)
  else()
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest_main GTest::gmock)
  endif()
  set(_env "XDG_RUNTIME_DIR=${CMAKE_BINARY_DIR}/test-runtime" "QT_QPA_PLATFORM=offscreen" ${T_ENV})
  if(CMAKE_CROSSCOMPILING)
    # Qt beside the test; Wine hands WINEQT_ variables to the program as QT_ ones.
    if(T_QT)
      corvane_deploy_windows_runtime(${T_NAME} TEST)
    endif()
    if("offscreen" IN_LIST T_PLATFORMS)
      add_test(NAME ${T_NAME} COMMAND ${T_NAME})
      set(_offscreen_env ${_env} "WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix")
      # The offscreen platform reads its faces from this folder.
      if(T_QT)
        list(APPEND _offscreen_env "WINEQT_QPA_FONTDIR=Z:/usr/share/fonts/truetype/liberation")
      endif()
      set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT "${_offscreen_env}")
    endif()
    if(T_QT AND "windows" IN_LIST T_PLATFORMS)
      add_test(NAME ${T_NAME}.WindowsPlatform COMMAND ${T_NAME} ${T_WINDOWS_PLATFORM_ARGS})
      set(_windows_env "XDG_RUNTIME_DIR=${CMAKE_BINARY_DIR}/test-runtime" ${T_ENV}
          "WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix-desktop" "WINEQT_QPA_PLATFORM=windows"
          "CORVANE_WINE_DESKTOP=1024x768")
      set_tests_properties(${T_NAME}.WindowsPlatform PROPERTIES
        ENVIRONMENT "${_windows_env}"
        RESOURCE_LOCK wine_desktop
        LABELS windows_platform)
    endif()
  else()
    gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 120 PROPERTIES ENVIRONMENT "${_env}")
  endif()
endfunction()
