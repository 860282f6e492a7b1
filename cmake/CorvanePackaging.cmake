# The Debian package of Corvane: `cpack -G DEB` in a build tree, or the build's `package` target.
# Its Depends come from dpkg-shlibdeps reading the built binaries (CorvaneDebianDepends.cmake),
# so they follow whatever the programs really link (Qt 6 Widgets, SQLite) instead of a list kept
# by hand.
if(CMAKE_CROSSCOMPILING OR NOT CORVANE_WITH_QT)
  return()
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME corvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Corvane developers")
set(CPACK_PACKAGE_CONTACT "${CORVANE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_NAME corvane)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CORVANE_MAINTAINER}")
# The package's own revision of the upstream version, as its changelog.Debian names it.
set(CPACK_DEBIAN_PACKAGE_RELEASE ${CORVANE_DEBIAN_REVISION})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# CPack takes the synopsis line from the summary above; this is only the text below it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Corvane creates and maintains references: named address-book
definitions that an address-book provider offers to messaging-aware programs.
Each reference points at a Nimbra32 phonebook file, says which of its telephone
fields holds the electronic address (fax number, e-mail address), how contact
names are shown, and optionally which entries a filter offers. A wizard walks a
new user through the first reference.")
# The ISAM library in lib/corvane is private to the program, loaded by path at run time: no
# shlibs entry, nothing outside the package should link against it, and the dynamic linker's
# cache has no business with it. CPack's own dpkg-shlibdeps run would add ldconfig calls to
# the maintainer scripts for any shared object below /usr/lib, so the Depends are worked out
# by CorvaneDebianDepends.cmake, which cpack runs, from the binaries the package installs.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(shlibdeps_binaries
    $<TARGET_FILE:corvane> $<TARGET_FILE:corvane-cli> $<TARGET_FILE:corvane-phonebook>
    $<TARGET_FILE:corvane-settings> $<TARGET_FILE:vbis4032>)
list(JOIN shlibdeps_binaries "\n" shlibdeps_binaries)
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/package-binaries.txt CONTENT "${shlibdeps_binaries}\n")
set(CPACK_CORVANE_BINARY_LIST ${CMAKE_BINARY_DIR}/package-binaries.txt)
set(CPACK_CORVANE_WORK_DIR ${CMAKE_BINARY_DIR}/package-depends)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/CorvaneDebianDepends.cmake)
# The program asks for Liberation Sans by name for its classic look; without it Qt falls back to
# a wider font that the layouts, measured in twips, were not made for.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-liberation)

include(CPack)
