# Helpers shared by every layer.
#
# tallowin_library(<target> [GUI] LIBS <deps...>)
#   Builds a static library from every .cpp/.h below the current source
#   folder (sub-folders included). A library folder owns its sources, so
#   adding a file never needs an edit here.
#
# tallowin_test(<target> [GUI] LIBS <deps...>)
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

function(tallowin_test target)
  cmake_parse_arguments(ARG "GUI" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(ARG_GUI)
    set(main_lib tallowin_testmain_gui)
  else()
    set(main_lib tallowin_testmain)
  endif()
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} ${main_lib} GTest::gtest)
  target_compile_definitions(${target} PRIVATE TALLOWIN_PCH_TESTS)
  tallowin_precompile(${target})
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    # The shared main selects the offscreen platform itself.
    PROPERTIES ENVIRONMENT "TALLOWIN_TEST_OUTPUT=${CMAKE_BINARY_DIR}/test-output")
endfunction()
