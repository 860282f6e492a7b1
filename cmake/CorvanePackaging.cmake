# The Debian package of Corvane: `cpack -G DEB` in a build tree, or the build's `package` target.
# Its Depends come from dpkg-shlibdeps reading the installed binaries, so they follow whatever the
# program really links (Qt 6 Widgets, SQLite) instead of a list kept by hand.
if(CMAKE_CROSSCOMPILING OR NOT CORVANE_WITH_QT)
  return()
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME corvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Corvane developers")
set(CPACK_PACKAGE_CONTACT "Corvane developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_NAME corvane)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Corvane developers")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# CPack takes the synopsis line from the summary above; this is only the text below it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Corvane creates and maintains references: named address-book
definitions that an address-book provider offers to messaging-aware programs.
Each reference points at a Nimbra32 phonebook file, says which of its telephone
fields holds the electronic address (fax number, e-mail address), how contact
names are shown, and optionally which entries a filter offers. A wizard walks a
new user through the first reference.")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The ISAM library in lib/corvane is private to the program, loaded by path at run time: no
# shlibs entry, and nothing outside the package should link against it.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
# The program asks for Liberation Sans by name for its classic look; without it Qt falls back to
# a wider font that the layouts, measured in twips, were not made for.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-liberation)

include(CPack)
