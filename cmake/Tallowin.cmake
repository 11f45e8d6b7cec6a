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

# Precompiled headers. `cmake/pch/TallowinPch.h` is compiled once per kind
# of target by a holder target and reused (REUSE_FROM) by every target of
# that kind: each would otherwise compile its own copy of the same few
# hundred megabytes. The kinds are the libraries without widgets, the
# libraries with widgets (what the header includes depends on it), the test
# executables and the GUI test executables. A precompiled header is used
# only where every macro it was built with is defined the same way, hence
# one holder per kind, with the Qt modules every target of the kind links
# (a library with widgets may or may not link Qt Network).
#
# The header is named relative to the checkout (found through the -I every
# target has), so the precompiled header and everything compiled on it hit
# the compiler cache from another clone as well.
function(tallowin_pch_holder holder)
  add_library(${holder} OBJECT ${PROJECT_SOURCE_DIR}/cmake/pch/PchHolder.cpp)
  target_include_directories(${holder} PRIVATE ${PROJECT_SOURCE_DIR})
  target_precompile_headers(${holder} PRIVATE [["cmake/pch/TallowinPch.h"]])
endfunction()

# Marks a library for the library precompiled header of its kind; which
# kind is decided once every target is known (tallowin_finish_targets).
function(tallowin_precompile target)
  if(TALLOWIN_PCH)
    set_property(TARGET ${target} PROPERTY TALLOWIN_PCH_KIND libs)
  endif()
endfunction()

# Marks a library of the layers every emulated exchange runs through (the
# backend, the device layer, the engines, the emulators): in the test
# builds (TALLOWIN_QUICK_LAYERS) these are compiled with -O1, since the
# tests spend most of their time there (the update fault matrix runs each
# flow a few thousand times) and -O0 doubles it. They share a precompiled
# header of their own, built with the same level (a header precompiled at
# another level is not used).
function(tallowin_optimise_in_tests target)
  if(TALLOWIN_QUICK_LAYERS)
    target_compile_options(${target} PRIVATE -O1)
    if(TALLOWIN_PCH)
      set_property(TARGET ${target} PROPERTY TALLOWIN_PCH_KIND quick)
    endif()
  endif()
endfunction()

# Test executables share the holders in tests/ (tallowin_pch_tests and
# tallowin_pch_tests_gui): a test sees the macros of the GUI holder when it
# links widgets, even through a library, whether or not it runs with a
# QApplication (GUI).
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
  # The tests' own sources are compiled without the sanitizers: they are
  # for the program's code, which the libraries compile with them (and the
  # sanitizers' run time checks every allocation and free of a test
  # process, the tests' included); in the tests' large sources their
  # instrumentation would cost about a third of the build. (The holders'
  # precompiled headers get the same options, so the tests still use them.)
  if(TALLOWIN_SANITIZE)
    target_compile_options(${target} PRIVATE -fno-sanitize=all)
  endif()
  # GoogleTest's macros cause these two: an EXPECT under an unbraced if is
  # an if-else of the macro's own (dangling else), and a TEST_F on a fixture
  # of an anonymous namespace derives from it in a source a batch includes
  # (subobject linkage). Only the test executables leave them out.
  target_compile_options(${target} PRIVATE -Wno-dangling-else -Wno-subobject-linkage)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  if(TALLOWIN_PCH)
    if(target STREQUAL holder)
      target_precompile_headers(${target} PRIVATE [["cmake/pch/TallowinPch.h"]])
    else()
      set_property(TARGET ${target} PROPERTY TALLOWIN_PCH_KIND tests)
    endif()
  endif()
endfunction()

# Tests of one executable run as a few shards (gtest's own sharding), each
# shard one process running its share of the tests in turn: a process per
# test would start the executable, and its application object, over a
# thousand times. A shard holds about TALLOWIN_TESTS_PER_SHARD tests,
# counted from the TEST lines of the sources when the build is configured.
set(TALLOWIN_TESTS_PER_SHARD 24 CACHE STRING "Tests a CTest shard runs in one process")

# A test executable's sources are compiled in batches of this many (one
# batch for most executables): the code every source of an executable
# instantiates alike (the journeys' rows, the containers of its records,
# GoogleTest's printers and comparisons) is then compiled once, not once a
# batch, which saves about a quarter of a second batch's compile. Names
# private to a test source (an anonymous namespace's helpers and aliases)
# must then differ between the sources of its executable.
set(TALLOWIN_TEST_BATCH_SIZE 25 CACHE STRING "Sources of a test executable compiled in one batch")

function(tallowin_test target)
  cmake_parse_arguments(ARG "GUI" "SHARDS" "LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  # A family's update flows run in the update tests' fault matrix, its
  # screenshots in the shell's screenshot test.
  list(FILTER sources EXCLUDE REGEX "(UpdateFlows|Screenshots)\\.cpp$")
  if(ARG_GUI)
    set(main_lib tallowin_testmain_gui)
  else()
    set(main_lib tallowin_testmain)
  endif()
  add_executable(${target} ${sources})
  set_property(TARGET ${target} PROPERTY UNITY_BUILD_BATCH_SIZE ${TALLOWIN_TEST_BATCH_SIZE})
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
    tallowin_test_cost(${target}/${i})
  endforeach()
endfunction()

# The order CTest starts the tests in. A parallel run starts the costliest
# first (CTest's COST) and ends with the short ones, so that no core waits
# at the end for one long test that happened to start last: on a machine of
# two cores that alone would add most of its length to the run. A fresh
# clone has none of CTest's own figures of earlier runs (which it keeps in
# Testing/Temporary/CTestCostData.txt, and uses only for a test without a
# COST), so each test takes its cost from cmake/test-costs.txt, the seconds
# it took in a sanitizer build's run (scripts/test-costs.sh writes it from
# such a run); a test the table does not name yet gets a middling cost.
function(tallowin_test_cost test)
  get_property(loaded GLOBAL PROPERTY TALLOWIN_TEST_COSTS_LOADED)
  if(NOT loaded)
    set(table ${PROJECT_SOURCE_DIR}/cmake/test-costs.txt)
    set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${table})
    file(STRINGS ${table} lines REGEX "^[^#]")
    foreach(line IN LISTS lines)
      if(line MATCHES "^([^ ]+) +([0-9]+(\\.[0-9]+)?)$")
        set_property(GLOBAL PROPERTY "TALLOWIN_TEST_COST ${CMAKE_MATCH_1}" ${CMAKE_MATCH_2})
      endif()
    endforeach()
    set_property(GLOBAL PROPERTY TALLOWIN_TEST_COSTS_LOADED TRUE)
  endif()
  get_property(cost GLOBAL PROPERTY "TALLOWIN_TEST_COST ${test}")
  if(NOT cost)
    set(cost 10)
  endif()
  set_tests_properties(${test} PROPERTIES COST ${cost})
endfunction()

# Whether a target sees Qt Widgets' headers: it links Qt6::Widgets itself or
# through the usage requirements of what it links.
function(tallowin_links_widgets target result)
  get_target_property(pending ${target} LINK_LIBRARIES)
  set(seen "")
  while(pending)
    list(POP_FRONT pending lib)
    if(NOT lib OR lib IN_LIST seen OR lib MATCHES "^\\$<")
      continue()
    endif()
    list(APPEND seen ${lib})
    if(lib STREQUAL "Qt6::Widgets")
      set(${result} TRUE PARENT_SCOPE)
      return()
    endif()
    if(TARGET ${lib})
      get_target_property(more ${lib} INTERFACE_LINK_LIBRARIES)
      if(more)
        list(APPEND pending ${more})
      endif()
    endif()
  endwhile()
  set(${result} FALSE PARENT_SCOPE)
endfunction()

# Whether moc has anything to do for a target: one of its sources, or a
# header beside a source with the same name (which automoc also reads),
# declares a class or namespace for the meta-object system.
function(tallowin_needs_moc target result)
  get_target_property(sources ${target} SOURCES)
  get_target_property(dir ${target} SOURCE_DIR)
  foreach(src IN LISTS sources)
    if(src MATCHES "^\\$<" OR NOT src MATCHES "\\.(h|hpp|cpp|cxx|cc)$")
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH src BASE_DIRECTORY ${dir} NORMALIZE OUTPUT_VARIABLE file)
    cmake_path(REPLACE_EXTENSION file LAST_ONLY .h OUTPUT_VARIABLE header)
    foreach(f IN ITEMS ${file} ${header})
      if(EXISTS ${f})
        file(STRINGS ${f} hits REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE" LIMIT_COUNT 1)
        if(hits)
          set(${result} TRUE PARENT_SCOPE)
          return()
        endif()
      endif()
    endforeach()
  endforeach()
  set(${result} FALSE PARENT_SCOPE)
endfunction()

# Compiles a target's moc output in one of its batches instead of a
# translation unit of its own: that file (<target>_autogen/
# mocs_compilation.cpp, all of the target's moc output) includes the headers
# it translates, which would otherwise be parsed a second time beside the
# precompiled header, a few seconds a target. It joins the batches through a
# source that includes it by a path relative to the build folder (so the
# compiler cache serves another clone), and the batches hold one file more
# so that no batch is added for it.
function(tallowin_batch_moc_output target)
  get_target_property(unity ${target} UNITY_BUILD)
  get_target_property(autogen_dir ${target} AUTOGEN_BUILD_DIR)
  if(NOT unity OR autogen_dir)
    return()
  endif()
  get_target_property(bin ${target} BINARY_DIR)
  set(wrapper ${bin}/${target}_moc_batch.cpp)
  file(CONFIGURE OUTPUT ${wrapper} CONTENT "#include \"${target}_autogen/mocs_compilation.cpp\"\n")
  set_source_files_properties(${bin}/${target}_autogen/mocs_compilation.cpp TARGET_DIRECTORY ${target}
                              PROPERTIES HEADER_FILE_ONLY ON)
  set_source_files_properties(${wrapper} TARGET_DIRECTORY ${target} PROPERTIES SKIP_AUTOMOC ON)
  target_sources(${target} PRIVATE ${wrapper})
  get_target_property(batch ${target} UNITY_BUILD_BATCH_SIZE)
  if(batch)
    math(EXPR batch "${batch} + 1")
    set_property(TARGET ${target} PROPERTY UNITY_BUILD_BATCH_SIZE ${batch})
  endif()
endfunction()

# Settles, once every target is defined, what depends on the whole tree:
# - a target whose sources declare nothing for moc does not run automoc (it
#   would still scan its sources, query the compiler and compile an empty
#   file of moc output);
# - moc runs through cmake/moc.sh, which keeps the include folders outside
#   the checkout from it;
# - each target marked by tallowin_precompile or tallowin_test_precompile
#   reuses the precompiled header of its kind.
function(tallowin_finish_targets)
  get_target_property(moc Qt6::moc IMPORTED_LOCATION)
  set(moc_launcher ${CMAKE_BINARY_DIR}/tallowin-moc)
  file(CONFIGURE OUTPUT ${moc_launcher} @ONLY CONTENT
"#!/bin/sh
exec bash \"@PROJECT_SOURCE_DIR@/cmake/moc.sh\" \"@moc@\" \"@PROJECT_SOURCE_DIR@\" \"@CMAKE_BINARY_DIR@\" \"$@\"
")
  file(CHMOD ${moc_launcher} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

  if(TALLOWIN_PCH)
    tallowin_pch_holder(tallowin_pch_libs)
    target_link_libraries(tallowin_pch_libs PRIVATE Qt6::Core)
    tallowin_pch_holder(tallowin_pch_libs_gui)
    target_link_libraries(tallowin_pch_libs_gui PRIVATE Qt6::Widgets)
    # (Compiled as the widget libraries are, for them to use it.)
    if(TALLOWIN_SANITIZE)
      target_compile_options(tallowin_pch_libs_gui PRIVATE -fno-sanitize=undefined)
    endif()
    if(TALLOWIN_QUICK_LAYERS)
      tallowin_pch_holder(tallowin_pch_quick)
      target_link_libraries(tallowin_pch_quick PRIVATE Qt6::Core)
      target_compile_options(tallowin_pch_quick PRIVATE -O1)
    endif()
  endif()

  set(dirs ${PROJECT_SOURCE_DIR})
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subdirs})
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
        continue()
      endif()
      get_target_property(automoc ${target} AUTOMOC)
      if(automoc)
        tallowin_needs_moc(${target} needs_moc)
        if(needs_moc)
          set_property(TARGET ${target} PROPERTY AUTOMOC_EXECUTABLE ${moc_launcher})
          tallowin_batch_moc_output(${target})
        else()
          set_property(TARGET ${target} PROPERTY AUTOMOC OFF)
        endif()
      endif()
      # In the sanitizer build, the undefined-behaviour checks are kept for
      # the layers without widgets (records, parsers, engines, emulators),
      # where a wrong shift or an overflowing count would hide; in the
      # widget layers they would cost about a quarter of their compile, and
      # AddressSanitizer still checks every access there.
      if(TALLOWIN_SANITIZE AND type MATCHES "_LIBRARY$")
        tallowin_links_widgets(${target} gui)
        if(gui)
          target_compile_options(${target} PRIVATE -fno-sanitize=undefined)
        endif()
      endif()
      get_target_property(kind ${target} TALLOWIN_PCH_KIND)
      if(kind)
        tallowin_links_widgets(${target} gui)
        if(gui)
          target_precompile_headers(${target} REUSE_FROM tallowin_pch_${kind}_gui)
        else()
          target_precompile_headers(${target} REUSE_FROM tallowin_pch_${kind})
        endif()
      endif()
    endforeach()
  endwhile()
endfunction()
