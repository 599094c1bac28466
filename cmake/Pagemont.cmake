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

# pagemont_list_plugin_includes(): what the sources compiled into each plug-in module (its own, the frame's and
# those of the static libraries it links) really include, as the compiler lists it (-M) with each target's own
# include folders, definitions and options: <build>/include-lists/<target>/<source below the project>.d, made by
# the target pagemont_include_lists, and include-lists/plugins.txt, one line per source: the plug-in, a tab and
# its list. The host's layering test reads them. Called once every folder is added.
function(pagemont_list_plugin_includes)
  set(lists_dir ${PAGEMONT_INCLUDE_LISTS_DIR})
  string(TOUPPER "${CMAKE_BUILD_TYPE}" config)
  separate_arguments(config_flags UNIX_COMMAND "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${config}}")
  get_property(plugins GLOBAL PROPERTY PAGEMONT_PLUGINS)
  set(manifest "")
  set(outputs "")
  set(listed "")
  foreach(plugin ${plugins})
    # The module and every static or object library it builds in, through interface libraries too.
    set(queue ${plugin} pagemont_frame)
    set(seen "")
    while(queue)
      list(POP_FRONT queue target)
      if(target IN_LIST seen OR NOT TARGET ${target})
        continue()
      endif()
      list(APPEND seen ${target})
      get_target_property(type ${target} TYPE)
      get_target_property(imported ${target} IMPORTED)
      if(imported)
        continue()
      endif()
      if(type STREQUAL "INTERFACE_LIBRARY")
        get_target_property(links ${target} INTERFACE_LINK_LIBRARIES)
      else()
        get_target_property(links ${target} LINK_LIBRARIES)
      endif()
      foreach(link ${links})
        if(TARGET ${link})
          get_target_property(link_type ${link} TYPE)
          if(link_type MATCHES "^(STATIC|OBJECT|INTERFACE)_LIBRARY$")
            list(APPEND queue ${link})
          endif()
        endif()
      endforeach()
      if(NOT type MATCHES "^(MODULE|STATIC|OBJECT)_LIBRARY$")
        continue()
      endif()
      get_target_property(sources ${target} SOURCES)
      get_target_property(source_dir ${target} SOURCE_DIR)
      set(incs "$<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>")
      set(defs "$<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>")
      foreach(source ${sources})
        if(source MATCHES "^\\$<" OR NOT source MATCHES "\\.(cpp|cc|cxx)$")
          continue()
        endif()
        get_filename_component(absolute ${source} ABSOLUTE BASE_DIR ${source_dir})
        file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${absolute})
        set(list_file ${lists_dir}/${target}/${relative}.d)
        string(APPEND manifest "${plugin}\t${list_file}\n")
        if(list_file IN_LIST listed)
          continue()
        endif()
        list(APPEND listed ${list_file})
        list(APPEND outputs ${list_file})
        get_filename_component(list_folder ${list_file} DIRECTORY)
        file(MAKE_DIRECTORY ${list_folder})
        add_custom_command(OUTPUT ${list_file}
          COMMAND ${CMAKE_CXX_COMPILER} ${CMAKE_CXX17_STANDARD_COMPILE_OPTION} ${config_flags}
                  "$<TARGET_PROPERTY:${target},COMPILE_OPTIONS>"
                  "$<$<BOOL:${defs}>:-D$<JOIN:${defs},;-D>>" "$<$<BOOL:${incs}>:-I$<JOIN:${incs},;-I>>"
                  -M -MT ${list_file} -MF ${list_file} ${absolute}
          # The build's own copy of the list, which a build tool may consume: the list itself stays.
          COMMAND ${CMAKE_COMMAND} -E copy ${list_file} ${list_file}.dep
          DEPFILE ${list_file}.dep
          DEPENDS ${absolute}
          COMMENT "Listing what ${relative} includes in ${target}"
          COMMAND_EXPAND_LISTS VERBATIM)
      endforeach()
    endwhile()
  endforeach()
  file(GENERATE OUTPUT ${lists_dir}/plugins.txt CONTENT "${manifest}")
  add_custom_target(pagemont_include_lists ALL DEPENDS ${outputs})
  if(TARGET host_tests)
    add_dependencies(host_tests pagemont_include_lists)
  endif()
endfunction()
