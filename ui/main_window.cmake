# The main window's own sources beyond main_window.cpp, its toolbar pictures and the window icon.
target_sources(corvane_ui PRIVATE
  main_window_layout.cpp
  toolbar_button.h toolbar_button.cpp
  icons/picture_icon.h icons/picture_icon.cpp)

qt_add_resources(corvane_ui "corvane_toolbar_pictures"
  PREFIX "/corvane/toolbar"
  BASE icons
  FILES
    icons/new_reference.svg
    icons/modify_reference.svg
    icons/delete_reference.svg
    icons/advanced_filtering.svg
    icons/help.svg
    icons/close.svg)

# The application's icon is the packaging's drawing; the window falls back to a toolbar
# picture while it is missing.
set(_corvane_app_icon ${PROJECT_SOURCE_DIR}/app/icons/corvane.svg)
if(EXISTS ${_corvane_app_icon})
  set_source_files_properties(${_corvane_app_icon} PROPERTIES QT_RESOURCE_ALIAS corvane.svg)
  qt_add_resources(corvane_ui "corvane_window_icon"
    PREFIX "/corvane/app"
    FILES ${_corvane_app_icon})
endif()
