# cmake -DGROFF=<groff> -DPAGE=<page.1.in> -DVERSION=<x.y.z> -DOUTPUT=<header> -P CorvaneManualText.cmake
# Renders a manual page as plain text for Windows, which has no man (the register windows set
# to 1, lines filled but not justified, no hyphenation), without its page header and footer,
# and writes it as a C++ header that holds the text in kCliManual.
file(READ ${PAGE} page)
string(REPLACE "@PROJECT_VERSION@" "${VERSION}" page "${page}")
string(REPLACE "@CORVANE_RELEASE_DATE@" "" page "${page}")
get_filename_component(folder ${OUTPUT} DIRECTORY)
file(MAKE_DIRECTORY ${folder})
file(WRITE ${OUTPUT}.roff ".ad l\n${page}")
execute_process(
  COMMAND ${GROFF} -man -Tascii -P-c -P-b -P-u -rHY=0 -rLL=78n -rwindows=1 ${OUTPUT}.roff
  OUTPUT_VARIABLE text
  ERROR_VARIABLE problems
  RESULT_VARIABLE status)
file(REMOVE ${OUTPUT}.roff)
if(NOT status EQUAL 0 OR NOT problems STREQUAL "")
  message(FATAL_ERROR "groff could not render ${PAGE}: ${problems}")
endif()
# The first line is the page's header and the last one that is not blank its footer; the
# text runs from the first section (NAME) to the end of the last one. (A regular expression
# anchored with ^ would match again at the start of what each replacement leaves.)
string(FIND "${text}" "\nNAME\n" first)
string(STRIP "${text}" text)
string(FIND "${text}" "\n" last REVERSE)
if(first LESS 0 OR last LESS first)
  message(FATAL_ERROR "${PAGE} rendered without its NAME section or its footer")
endif()
math(EXPR first "${first} + 1")
math(EXPR length "${last} - ${first}")
string(SUBSTRING "${text}" ${first} ${length} text)
string(STRIP "${text}" text)
string(APPEND text "\n")
if(text MATCHES "\\)manual\"")
  message(FATAL_ERROR "${PAGE} holds the raw string's end )manual\"")
endif()
get_filename_component(page_name ${PAGE} NAME)
file(WRITE ${OUTPUT}.new
     "// Made by the build from docs/man/${page_name}; edit the page, not this file.\n"
     "#pragma once\n\n"
     "namespace corvane {\n\n"
     "inline constexpr char kCliManual[] = R\"manual(${text})manual\";\n\n"
     "}  // namespace corvane\n")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
