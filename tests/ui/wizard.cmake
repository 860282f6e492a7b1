corvane_add_test(NAME wizard_tests QT
  SOURCES wizard_fixture.h wizard_walk_test.cpp wizard_checks_test.cpp wizard_finish_test.cpp
          wizard_first_run_test.cpp wizard_window_test.cpp
  LIBS corvane_ui corvane_test_support)
