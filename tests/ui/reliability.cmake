# The windows over the real portable store: a store that cannot be written, and names that
# are hard on a store.
corvane_add_test(NAME reliability_window_tests QT
  SOURCES reliability_fixture.h reliability_read_only_test.cpp reliability_names_test.cpp
  LIBS corvane_ui corvane_test_support)
