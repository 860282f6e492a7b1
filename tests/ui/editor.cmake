corvane_add_test(NAME editor_tests QT
  SOURCES editor_fixture.h editor_load_test.cpp editor_apply_test.cpp editor_new_test.cpp
          search_controls_test.cpp categories_window_test.cpp
  LIBS corvane_ui corvane_test_support)
