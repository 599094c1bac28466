# Helpers shared by every folder of the project.

# Each plug-in that a test or benchmark loads is built before it, and its module's path is the compile
# definition <NAME>_MODULE, the plug-in's name in capitals (QvStyling: QVSTYLING_MODULE, GildensUI:
# GILDENSUI_MODULE).
function(pagemont_load_plugins target)
  foreach(plugin ${ARGN})
    string(TOUPPER ${plugin} upper)
    add_dependencies(${target} ${plugin})
    target_compile_definitions(${target} PRIVATE ${upper}_MODULE="$<TARGET_FILE:${plugin}>")
  endforeach()
endfunction()

# pagemont_add_test(<name> SOURCES ... LIBS ... [PLUGINS ...]): a GoogleTest executable registered with CTest
# (none in a folder added for its libraries alone). PLUGINS: the plug-ins it loads (pagemont_load_plugins).
function(pagemont_add_test name)
  if(PAGEMONT_LIBRARIES_ONLY)
    return()
  endif()
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;PLUGINS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  pagemont_load_plugins(${name} ${T_PLUGINS})
  set(properties TIMEOUT 300)
  if(PAGEMONT_SANITIZE_KIND STREQUAL "thread")
    # A report makes the test's process (or a program it starts) exit with a failure status.
    list(APPEND properties ENVIRONMENT
         "TSAN_OPTIONS=second_deadlock_stack=1 suppressions=${PROJECT_SOURCE_DIR}/cmake/tsan-suppressions.txt")
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
endfunction()

# pagemont_add_benchmark(<name> SOURCES ... LIBS ... [PLUGINS ...] [JSON_CHECK <filter>]): a Google Benchmark
# executable (built, not run by CTest). PLUGINS: as for pagemont_add_test. With JSON_CHECK, CTest runs the
# benchmarks that the filter picks once with --benchmark_format=json and checks that standard output is JSON.
function(pagemont_add_benchmark name)
  if(NOT PAGEMONT_BENCHMARKS OR PAGEMONT_LIBRARIES_ONLY)
    return()
  endif()
  cmake_parse_arguments(B "" "JSON_CHECK" "SOURCES;LIBS;PLUGINS" ${ARGN})
  if(B_JSON_CHECK)
    find_package(Python3 REQUIRED COMPONENTS Interpreter)
    add_test(NAME ${name}_json_output
             COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/cmake/bench/check_json_output.py
                     $<TARGET_FILE:${name}> ${B_JSON_CHECK})
    set_tests_properties(${name}_json_output PROPERTIES TIMEOUT 300)
  endif()
  add_executable(${name} ${B_SOURCES})
  # DisplayReporter.h: the reporter of benchmarks that print ratios after their runs.
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/bench)
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark Threads::Threads)
  pagemont_load_plugins(${name} ${B_PLUGINS})
endfunction()

# pagemont_add_plugin(<name> RESOURCES <file> [OUTPUT_DIR <dir>] SOURCES ... LIBS ...):
# a plug-in module <name>.so, with the frame compiled in and its resource file beside it, in the plug-in
# folder that the runner loads (or in OUTPUT_DIR, for plug-ins made only for tests). Only GetPlugIn is exported.
function(pagemont_add_plugin name)
  cmake_parse_arguments(P "" "RESOURCES;OUTPUT_DIR" "SOURCES;LIBS" ${ARGN})
  if(NOT P_OUTPUT_DIR)
    set(P_OUTPUT_DIR ${PAGEMONT_PLUGIN_DIR})
    set_property(GLOBAL APPEND PROPERTY PAGEMONT_PLUGINS ${name})
  endif()
  add_library(${name} MODULE ${P_SOURCES} $<TARGET_OBJECTS:pagemont_frame>)
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    LIBRARY_OUTPUT_DIRECTORY ${P_OUTPUT_DIR}
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  target_link_libraries(${name} PRIVATE pagemont_frame_headers pagemont_host ${P_LIBS})
  target_link_options(${name} PRIVATE
    -Wl,--version-script=${CMAKE_SOURCE_DIR}/frame/src/plugin.map -Wl,--no-undefined)
  set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/frame/src/plugin.map)
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${P_RESOURCES} ${P_OUTPUT_DIR}/${name}.rsrc.xml
    WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
endfunction()
