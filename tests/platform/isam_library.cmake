# The ISAM library loader, against a fake library built under the library's own file name.
# Each test program sits in a folder of its own, so that its program folder holds exactly
# the library the test means.
set(_isam_dir ${CMAKE_CURRENT_BINARY_DIR}/isam)
if(WIN32)
  set(_isam_prefix "")
else()
  set(_isam_prefix lib)
endif()
set(_isam_file_name ${_isam_prefix}vbis4032${CMAKE_SHARED_LIBRARY_SUFFIX})

function(corvane_isam_fake_library target folder)
  add_library(${target} SHARED ${CMAKE_CURRENT_SOURCE_DIR}/isam_fake_library.c)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME vbis4032 PREFIX "${_isam_prefix}" NO_SONAME ON
    C_VISIBILITY_PRESET hidden
    LIBRARY_OUTPUT_DIRECTORY ${folder} RUNTIME_OUTPUT_DIRECTORY ${folder}
    ARCHIVE_OUTPUT_DIRECTORY ${folder}/import)
  target_compile_definitions(${target} PRIVATE ${ARGN})
endfunction()

corvane_isam_fake_library(isam_fake_app ${_isam_dir}/app)
corvane_isam_fake_library(isam_fake_partial ${_isam_dir}/partial FAKE_WITHOUT_CLOSE)

corvane_add_test(NAME isam_loader_test SOURCES isam_loader_test.cpp LIBS corvane_platform)
set_target_properties(isam_loader_test PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${_isam_dir}/app)
target_compile_definitions(isam_loader_test PRIVATE
  ISAM_APP_LIBRARY="${_isam_dir}/app/${_isam_file_name}"
  ISAM_PARTIAL_LIBRARY="${_isam_dir}/partial/${_isam_file_name}")
add_dependencies(isam_loader_test isam_fake_app isam_fake_partial)

corvane_add_test(NAME isam_loader_none_test SOURCES isam_loader_search_test.cpp
                 LIBS corvane_platform)
set_target_properties(isam_loader_none_test PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${_isam_dir}/none)
target_compile_definitions(isam_loader_none_test PRIVATE
  ISAM_SEARCH_SUITE=IsamLoaderWithoutLibrary ISAM_EXPECT_FOUND=0
  ISAM_CURRENT_FOLDER="${_isam_dir}/app" ISAM_FILE_NAME="${_isam_file_name}")
add_dependencies(isam_loader_none_test isam_fake_app)

# The Debian package's layout: the program in bin/, the library in lib/corvane/.
if(NOT WIN32)
  corvane_isam_fake_library(isam_fake_package ${_isam_dir}/package/lib/corvane)
  corvane_add_test(NAME isam_loader_package_test SOURCES isam_loader_search_test.cpp
                   LIBS corvane_platform)
  set_target_properties(isam_loader_package_test PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${_isam_dir}/package/bin)
  target_compile_definitions(isam_loader_package_test PRIVATE
    ISAM_SEARCH_SUITE=IsamLoaderPackaged ISAM_EXPECT_FOUND=1)
  add_dependencies(isam_loader_package_test isam_fake_package)
endif()
