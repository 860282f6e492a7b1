# Every caption of the three windows against the room its control gives it, in the fonts and
# the style the program runs with. The Categories window is filled from the sample's names.
if(TARGET vbis4032_builder)
  corvane_add_test(NAME captions_tests QT
    SOURCES captions_test.cpp
    LIBS corvane_ui corvane_test_support vbis4032_builder)
  target_compile_definitions(captions_tests PRIVATE
    CORVANE_SAMPLE_CATEGORIES="${PROJECT_SOURCE_DIR}/tools/sample/categories.txt")
endif()
