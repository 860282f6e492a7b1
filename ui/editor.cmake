# The reference editor, the search features and the Categories window.
target_sources(corvane_ui PRIVATE ${CMAKE_CURRENT_LIST_DIR}/editor_combo.h)
