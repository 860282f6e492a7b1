# corvane_add_pictures(<target> <resource name> PREFIX <prefix> FILES <picture.svg>...)
#
# Puts SVG pictures into <target>'s resources under <prefix>/<file name>. Where Qt has no
# Svg module (Windows), each picture is rendered at build time by a host tool into
# <prefix>/<name>.png instead, which platform/qt/png_pictures draws in place of the SVG.
if(WIN32)
  include(ExternalProject)
  set(CORVANE_RENDER_PICTURE ${CMAKE_BINARY_DIR}/host-tools/corvane-render-picture)
  ExternalProject_Add(corvane_host_tools
    SOURCE_DIR ${PROJECT_SOURCE_DIR}/tools/host
    BINARY_DIR ${CMAKE_BINARY_DIR}/host-tools
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release
    CMAKE_CACHE_ARGS -DCMAKE_TOOLCHAIN_FILE:FILEPATH=
    INSTALL_COMMAND ""
    BUILD_BYPRODUCTS ${CORVANE_RENDER_PICTURE})
endif()

# Drawn at four times their size, so the icons and toolbar pictures stay sharp when scaled
# down to the sizes they are shown at.
set(CORVANE_PICTURE_SCALE 4)

function(corvane_add_pictures target name)
  cmake_parse_arguments(P "" "PREFIX" "FILES" ${ARGN})
  if(NOT WIN32)
    foreach(svg IN LISTS P_FILES)
      get_filename_component(file_name ${svg} NAME)
      set_source_files_properties(${svg} PROPERTIES QT_RESOURCE_ALIAS ${file_name})
    endforeach()
    qt_add_resources(${target} ${name} PREFIX ${P_PREFIX} FILES ${P_FILES})
    return()
  endif()
  set(pngs)
  foreach(svg IN LISTS P_FILES)
    get_filename_component(svg ${svg} ABSOLUTE)
    get_filename_component(stem ${svg} NAME_WE)
    set(png ${CMAKE_CURRENT_BINARY_DIR}/pictures/${name}/${stem}.png)
    add_custom_command(
      OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/pictures/${name}
      COMMAND ${CORVANE_RENDER_PICTURE} ${svg} ${png} ${CORVANE_PICTURE_SCALE}
      DEPENDS corvane_host_tools ${svg}
      COMMENT "Rendering ${stem}.svg to PNG"
      VERBATIM)
    set_source_files_properties(${png} PROPERTIES QT_RESOURCE_ALIAS ${stem}.png GENERATED ON)
    list(APPEND pngs ${png})
  endforeach()
  qt_add_resources(${target} ${name} PREFIX ${P_PREFIX} FILES ${pngs})
endfunction()
