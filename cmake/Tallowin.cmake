# Helpers shared by every layer.
#
# tallowin_library(<target> [GUI] LIBS <deps...>)
#   Builds a static library from every .cpp/.h below the current source
#   folder (sub-folders included). A library folder owns its sources, so
#   adding a file never needs an edit here.
#
# tallowin_test(<target> [GUI] [SHARDS <n>] LIBS <deps...>)
#   One GoogleTest executable from every .cpp below the current folder, with
#   the shared test main (a QApplication for GUI tests, else a
#   QCoreApplication), registered with CTest.

function(tallowin_library target)
  cmake_parse_arguments(ARG "" "" "LIBS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
       ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  foreach(ex IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${ex}")
  endforeach()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_LIBS})
  tallowin_precompile(${target})
endfunction()

# Precompiles the shared header list for a target (see cmake/pch/).
function(tallowin_precompile target)
  if(TALLOWIN_PCH)
    target_precompile_headers(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pch/TallowinPch.h)
  endif()
endfunction()

# Test executables of a kind (GUI or not) share one precompiled header, built
# once by a holder target in tests/: each would otherwise compile its own
# copy of the same few hundred megabytes. Sharing needs the same macros the
# header sees, so every test of a kind links the same Qt modules and names
# one test build folder.
function(tallowin_test_precompile target gui)
  if(gui)
    set(qt_libs Qt6::Widgets Qt6::Svg Qt6::SvgWidgets Qt6::Network Qt6::Test)
    set(holder tallowin_pch_tests_gui)
  else()
    set(qt_libs Qt6::Core Qt6::Network Qt6::Test)
    set(holder tallowin_pch_tests)
  endif()
  target_link_libraries(${target} PRIVATE ${qt_libs} GTest::gtest)
  target_compile_definitions(${target} PRIVATE TALLOWIN_PCH_TESTS)
  set_target_properties(${target} PROPERTIES QT_TESTCASE_BUILDDIR ${CMAKE_BINARY_DIR}/tests)
  # Qt names each target's source folder; no test looks its data up that way.
  target_compile_options(${target} PRIVATE -UQT_TESTCASE_SOURCEDIR)
  if(TALLOWIN_PCH)
    if(target STREQUAL holder)
      target_precompile_headers(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pch/TallowinPch.h)
    else()
      target_precompile_headers(${target} REUSE_FROM ${holder})
    endif()
  endif()
endfunction()

# Tests of one executable run as a few shards (gtest's own sharding), each
# shard one process running its share of the tests in turn: a process per
# test would start the executable, and its application object, over a
# thousand times. A shard holds about TALLOWIN_TESTS_PER_SHARD tests,
# counted from the TEST lines of the sources when the build is configured.
set(TALLOWIN_TESTS_PER_SHARD 24 CACHE STRING "Tests a CTest shard runs in one process")

function(tallowin_test target)
  cmake_parse_arguments(ARG "GUI" "SHARDS" "LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(ARG_GUI)
    set(main_lib tallowin_testmain_gui)
  else()
    set(main_lib tallowin_testmain)
  endif()
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} ${main_lib} GTest::gtest)
  tallowin_test_precompile(${target} ${ARG_GUI})

  set(count 0)
  foreach(src IN LISTS sources)
    if(src MATCHES "\\.cpp$")
      file(STRINGS ${src} tests REGEX "^(TEST|TEST_F|TEST_P|TYPED_TEST)\\(")
      list(LENGTH tests n)
      math(EXPR count "${count} + ${n}")
    endif()
  endforeach()
  math(EXPR shards "(${count} + ${TALLOWIN_TESTS_PER_SHARD} - 1) / ${TALLOWIN_TESTS_PER_SHARD}")
  # An executable whose parameterised tests make many more cases than its
  # TEST lines say names its shard count.
  if(ARG_SHARDS)
    set(shards ${ARG_SHARDS})
  endif()
  if(shards LESS 1)
    set(shards 1)
  endif()
  math(EXPR last "${shards} - 1")
  foreach(i RANGE ${last})
    add_test(NAME ${target}/${i} COMMAND ${target})
    set_tests_properties(${target}/${i} PROPERTIES
      ENVIRONMENT "GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${i};TALLOWIN_TEST_OUTPUT=${CMAKE_BINARY_DIR}/test-output")
  endforeach()
endfunction()
