# The new-reference wizard: its page texts and the two pictures on its left side.
target_sources(corvane_ui PRIVATE wizard/page_texts.h wizard/page_texts.cpp)
qt_add_resources(corvane_ui wizard_pictures
  PREFIX "/wizard"
  BASE wizard
  FILES wizard/picture1.svg wizard/picture2.svg)
