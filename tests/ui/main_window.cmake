corvane_add_test(NAME main_window_tests QT
  SOURCES main_window_fixture.h main_window_load_test.cpp main_window_commands_test.cpp
          main_window_layout_test.cpp main_window_toolbar_test.cpp
  LIBS corvane_ui corvane_test_support)
