# Shared build helpers for every Korvane target.
# SPDX-License-Identifier: GPL-3.0-or-later

# Adds each listed folder that holds a CMakeLists.txt.
function(korvane_add_subdirectories)
  foreach(dir IN LISTS ARGN)
    if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt")
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# Warnings, include root and sanitizers for one of our own targets.
function(korvane_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}")
  if(KORVANE_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()

# A static library of one layer. Sources are the listed files.
function(korvane_static_library target)
  add_library(${target} STATIC ${ARGN})
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  korvane_target_defaults(${target})
  set_property(GLOBAL APPEND PROPERTY KORVANE_PCH_LIBRARIES ${target})
endfunction()

# A layer whose state the program and the report editor library (KorvaneEd) share: as a static
# library each would hold a copy of it (two sets of scripted dialog answers, two help viewers,
# one-definition-rule violations under AddressSanitizer), so it is a shared library of the
# program folder instead.
function(korvane_shared_layer target)
  add_library(${target} SHARED ${ARGN})
  korvane_target_defaults(${target})
  set_property(GLOBAL APPEND PROPERTY KORVANE_PCH_LIBRARIES ${target})
endfunction()

# The entry point of every test program, compiled once.
function(korvane_test_main)
  if(NOT TARGET korvane_test_main)
    add_library(korvane_test_main STATIC "${PROJECT_SOURCE_DIR}/tests/test_main.cpp")
    korvane_target_defaults(korvane_test_main)
    target_link_libraries(korvane_test_main PUBLIC GTest::gtest)
    target_compile_options(korvane_test_main PRIVATE $<$<CONFIG:RelWithAssert>:-O1 -g0>)
    target_compile_definitions(korvane_test_main
      PRIVATE KORVANE_TEST_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
  endif()
endfunction()

# One GoogleTest executable per test folder, of the listed test files. A test file the list
# leaves out is never built: cmake/check_test_lists.sh (run by test.sh) finds it.
# Usage: korvane_gtest(name SOURCES a_test.cpp b_test.cpp ... LIBS lib1 lib2 ...)
#
# Parsing the Qt, GoogleTest and standard headers is about nine tenths of a test file's compile
# time, so the test files of a program are compiled eight to a unit: file-local names must then
# differ between the files of one folder (shared constants live in tests/support/).
function(korvane_gtest name)
  cmake_parse_arguments(KT "" "" "LIBS;SOURCES" ${ARGN})
  if(NOT KT_SOURCES)
    message(FATAL_ERROR "korvane_gtest(${name}): list the folder's test files after SOURCES")
  endif()
  korvane_test_main()
  add_executable(${name} ${KT_SOURCES})
  korvane_target_defaults(${name})
  target_link_libraries(${name} PRIVATE ${KT_LIBS} korvane_test_main GTest::gtest)
  # Test code drives the optimised libraries and needs little optimisation of its own; -O1
  # without debug records compiles a test file in about 60% of the time.
  target_compile_options(${name} PRIVATE $<$<CONFIG:RelWithAssert>:-O1 -g0>)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  # In a unit the test files are included files, where GCC takes a fixture in an anonymous
  # namespace for a header's type that leaks into other units.
  target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
  # The program folder of the build tree, for tests that load what the programs load.
  target_compile_definitions(${name} PRIVATE KORVANE_TEST_BIN_DIR="${CMAKE_BINARY_DIR}/bin"
                                             KORVANE_TEST_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  set_property(GLOBAL APPEND PROPERTY KORVANE_PCH_TESTS ${name})
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# Parsing the Qt and standard headers is most of a source file's compile time, and a PCH of
# them is 160 MB: each flavour of compile flags (the optimised libraries, the test programs)
# parses them once into one, which every library or test of ours that reaches Qt Widgets
# reuses. GCC takes a PCH only under the flags it was made with (-fpic, -O), hence two.
set(KORVANE_PCH_HEADERS
  <algorithm> <array> <cmath> <cstdint> <functional> <map> <memory> <optional> <string>
  <utility> <vector>
  <QApplication> <QCheckBox> <QComboBox> <QDialog> <QFile> <QLabel> <QLineEdit> <QPointer>
  <QPushButton> <QRadioButton> <QString> <QStringList> <QTimer> <QWidget>)

# Whether target reaches Qt6::Widgets through its links.
function(korvane_reaches_widgets target out)
  get_property(seen GLOBAL PROPERTY KORVANE_PCH_SEEN_${target} SET)
  if(seen)
    get_property(value GLOBAL PROPERTY KORVANE_PCH_SEEN_${target})
    set(${out} ${value} PARENT_SCOPE)
    return()
  endif()
  set_property(GLOBAL PROPERTY KORVANE_PCH_SEEN_${target} FALSE)
  set(links)
  get_target_property(imported ${target} IMPORTED)
  if(NOT imported)
    get_target_property(direct ${target} LINK_LIBRARIES)
    if(direct)
      list(APPEND links ${direct})
    endif()
  endif()
  get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
  if(interface)
    list(APPEND links ${interface})
  endif()
  set(result FALSE)
  foreach(link IN LISTS links)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
    if(link STREQUAL "Qt6::Widgets")
      set(result TRUE)
      break()
    endif()
    if(TARGET ${link} AND NOT link MATCHES "^Qt6::")
      korvane_reaches_widgets(${link} reaches)
      if(reaches)
        set(result TRUE)
        break()
      endif()
    endif()
  endforeach()
  set_property(GLOBAL PROPERTY KORVANE_PCH_SEEN_${target} ${result})
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# Called once, after every target is defined.
function(korvane_precompile_headers)
  if(NOT KORVANE_PCH)
    return()
  endif()
  set(empty "${CMAKE_BINARY_DIR}/korvane_pch.cpp")
  file(WRITE "${empty}" "// The precompiled headers' own unit: it holds nothing else.\n")
  korvane_static_library(korvane_pch_libraries "${empty}")
  target_link_libraries(korvane_pch_libraries PRIVATE Qt6::Widgets)
  set_target_properties(korvane_pch_libraries PROPERTIES AUTOMOC OFF)
  target_precompile_headers(korvane_pch_libraries PRIVATE ${KORVANE_PCH_HEADERS})
  get_property(libraries GLOBAL PROPERTY KORVANE_PCH_LIBRARIES)
  foreach(target IN LISTS libraries)
    korvane_reaches_widgets(${target} reaches)
    if(reaches AND NOT target STREQUAL "korvane_pch_libraries")
      target_precompile_headers(${target} REUSE_FROM korvane_pch_libraries)
    endif()
  endforeach()
  get_property(tests GLOBAL PROPERTY KORVANE_PCH_TESTS)
  if(tests)
    add_library(korvane_pch_tests STATIC "${empty}")
    korvane_target_defaults(korvane_pch_tests)
    set_target_properties(korvane_pch_tests PROPERTIES AUTOMOC OFF)
    target_compile_options(korvane_pch_tests PRIVATE $<$<CONFIG:RelWithAssert>:-O1 -g0>)
    target_link_libraries(korvane_pch_tests PRIVATE Qt6::Widgets GTest::gtest)
    target_precompile_headers(korvane_pch_tests PRIVATE ${KORVANE_PCH_HEADERS} <gtest/gtest.h>)
    foreach(target IN LISTS tests)
      korvane_reaches_widgets(${target} reaches)
      if(reaches)
        target_precompile_headers(${target} REUSE_FROM korvane_pch_tests)
      endif()
    endforeach()
  endif()
endfunction()
