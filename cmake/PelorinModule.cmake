# Helpers shared by the modules' CMakeLists.

# The sources of a module folder: its *.cpp files and those of its platform/
# folder, where *_win32.cpp builds only for Windows and *_posix.cpp only elsewhere.
function(pelorin_module_sources out dir)
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/platform/*.cpp)
  if(WIN32)
    list(FILTER sources EXCLUDE REGEX "_posix\\.cpp$")
  else()
    list(FILTER sources EXCLUDE REGEX "_win32\\.cpp$")
  endif()
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

# A test program's own sources (the test and its helpers, mostly GoogleTest's
# macros and templates) are compiled at -O1, which takes up to a quarter less
# time than -O2; the code under test comes optimised from its libraries.
function(pelorin_test_compile_options target)
  if(NOT MSVC)
    target_compile_options(${target} PRIVATE $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-O1>)
  endif()
endfunction()

# Libraries and flags every test program links.
function(pelorin_link_test_target target)
  target_link_libraries(${target} PRIVATE ${ARGN} pelorin_test_support pelorin_gtest_main)
  pelorin_test_compile_options(${target})
endfunction()

# One test program per tests/*_test.cpp of the calling module, named
# <module>_<file stem>, each registered as one test. Other *.cpp files in tests/
# are helpers linked into every test program of the module, compiled once.
#   pelorin_add_tests(<module> LIBRARIES <libs...> [LABELS <labels...>])
function(pelorin_add_tests module)
  cmake_parse_arguments(arg "" "" "LIBRARIES;LABELS" ${ARGN})
  set(tests_dir ${CMAKE_CURRENT_SOURCE_DIR}/tests)
  file(GLOB tests CONFIGURE_DEPENDS ${tests_dir}/*_test.cpp)
  file(GLOB helpers CONFIGURE_DEPENDS ${tests_dir}/*.cpp)
  list(FILTER helpers EXCLUDE REGEX "_test\\.cpp$")
  if(module STREQUAL "core")
    set(helpers) # core's helpers are the shared test-support library itself
  endif()
  set(helpers_target)
  if(helpers)
    set(helpers_target ${module}_test_helpers)
    add_library(${helpers_target} OBJECT ${helpers})
    target_link_libraries(${helpers_target} PUBLIC ${arg_LIBRARIES} pelorin_test_support
                                                   pelorin_gtest_main)
    pelorin_test_compile_options(${helpers_target})
  endif()
  foreach(test ${tests})
    get_filename_component(stem ${test} NAME_WE)
    set(name ${module}_${stem})
    add_executable(${name} ${test})
    pelorin_link_test_target(${name} ${arg_LIBRARIES} ${helpers_target})
    add_test(NAME ${name}
             COMMAND ${name} --gtest_output=xml:test-results/${name}.xml
             WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
    if(arg_LABELS)
      set_tests_properties(${name} PROPERTIES LABELS "${arg_LABELS}")
    endif()
  endforeach()
endfunction()

# A module's static library from its folder's sources (see pelorin_module_sources),
# and from those of each of its FOLDERS, for a module grouped by concern.
#   pelorin_add_module_library(<target> <alias> [EXCLUDE <regex>] [FOLDERS <folder>...])
function(pelorin_add_module_library target alias)
  cmake_parse_arguments(arg "" "EXCLUDE" "FOLDERS" ${ARGN})
  pelorin_module_sources(sources ${CMAKE_CURRENT_SOURCE_DIR})
  foreach(folder ${arg_FOLDERS})
    pelorin_module_sources(folder_sources ${CMAKE_CURRENT_SOURCE_DIR}/${folder})
    list(APPEND sources ${folder_sources})
  endforeach()
  if(arg_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${arg_EXCLUDE}")
  endif()
  if(NOT sources)
    # A module whose first sources are still to come keeps the tree building.
    set(sources ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${target} STATIC ${sources})
  add_library(${alias} ALIAS ${target})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()
