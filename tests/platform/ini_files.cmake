corvane_add_test(NAME ini_files_test
  SOURCES ini_read_test.cpp ini_write_test.cpp ini_system_directory_test.cpp
  LIBS corvane_platform)
