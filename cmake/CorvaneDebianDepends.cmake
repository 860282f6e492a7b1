# Run by cpack for each generator (CPACK_PROJECT_CONFIG_FILE): for the Debian package, the
# Depends field from dpkg-shlibdeps over the binaries the package installs, listed one a line
# in CPACK_CORVANE_BINARY_LIST by the build.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()

file(STRINGS "${CPACK_CORVANE_BINARY_LIST}" binaries)
# dpkg-shlibdeps wants to run inside a source package: an empty debian/control is enough.
file(REMOVE_RECURSE "${CPACK_CORVANE_WORK_DIR}")
file(WRITE "${CPACK_CORVANE_WORK_DIR}/debian/control" "")
execute_process(
  COMMAND dpkg-shlibdeps --ignore-missing-info -O ${binaries}
  WORKING_DIRECTORY "${CPACK_CORVANE_WORK_DIR}"
  OUTPUT_VARIABLE shlibdeps
  ERROR_VARIABLE shlibdeps_errors
  RESULT_VARIABLE shlibdeps_status)
if(NOT shlibdeps_status EQUAL 0 OR NOT shlibdeps MATCHES "shlibs:Depends=([^\n]+)")
  message(FATAL_ERROR "dpkg-shlibdeps could not work out the package's Depends:\n"
                      "${shlibdeps_errors}")
endif()
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${CMAKE_MATCH_1}")
