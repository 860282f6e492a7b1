# Where an installed Corvane lives under the prefix. The program looks for the ISAM library in
# its own folder and then in <program folder>/../lib/corvane, so the library goes to lib/corvane
# beside bin, not into the multiarch library folder, whatever GNUInstallDirs says for LIBDIR.
include(GNUInstallDirs)

set(CORVANE_DESKTOP_ID org.corvane.Corvane)
set(CORVANE_ICON_NAME corvane)
set(CORVANE_ICON_SIZES 16 24 32 48 64 128 256)

# qt_standard_project_setup() gives installed binaries a $ORIGIN RUNPATH for a self-contained
# tree; the program needs none, as Qt and SQLite come from the system and the ISAM library is
# loaded by path.
set_target_properties(corvane PROPERTIES INSTALL_RPATH "")
install(TARGETS corvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The library and the phonebook tool are built elsewhere in the tree; the package test checks
# that both end up in the package.
if(TARGET vbis4032)
  install(TARGETS vbis4032 LIBRARY DESTINATION lib/corvane)
endif()
if(TARGET corvane-phonebook)
  install(TARGETS corvane-phonebook RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# The desktop entry, the AppStream metadata and the hicolor icons are for freedesktop menus and
# software centres; a Windows install has none of them.
if(WIN32)
  return()
endif()

install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/corvane.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications RENAME ${CORVANE_DESKTOP_ID}.desktop)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/${CORVANE_DESKTOP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The PNG sizes are rendered from the one SVG at build time, so they never drift from it.
set(icon_svg ${CMAKE_CURRENT_SOURCE_DIR}/icons/${CORVANE_ICON_NAME}.svg)
set(icon_theme ${CMAKE_CURRENT_BINARY_DIR}/hicolor)
qt_add_executable(corvane-render-icon ${PROJECT_SOURCE_DIR}/tools/render_icon.cpp)
target_link_libraries(corvane-render-icon PRIVATE Qt6::Svg Qt6::Gui)
set(icon_pngs)
foreach(size IN LISTS CORVANE_ICON_SIZES)
  list(APPEND icon_pngs ${icon_theme}/${size}x${size}/apps/${CORVANE_ICON_NAME}.png)
endforeach()
add_custom_command(
  OUTPUT ${icon_pngs}
  COMMAND corvane-render-icon ${icon_svg} ${icon_theme} ${CORVANE_ICON_NAME} ${CORVANE_ICON_SIZES}
  DEPENDS corvane-render-icon ${icon_svg}
  COMMENT "Rendering the application icon's PNG sizes"
  VERBATIM)
add_custom_target(corvane_icons ALL DEPENDS ${icon_pngs})

install(FILES ${icon_svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size IN LISTS CORVANE_ICON_SIZES)
  install(FILES ${icon_theme}/${size}x${size}/apps/${CORVANE_ICON_NAME}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
