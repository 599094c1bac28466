# The pagemont runner: lists the loaded plug-ins, or runs the sample session through them. The session
# reaches the plug-ins only through their interfaces, so it needs their headers, not their code.
add_executable(pagemont runner/main.cpp runner/SampleSession.cpp ${CMAKE_SOURCE_DIR}/gildens_ui/GildenUINodeID.cpp)
target_link_libraries(pagemont PRIVATE pagemont_host)
target_include_directories(pagemont PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/runner ${CMAKE_SOURCE_DIR}/calcenza
  ${CMAKE_SOURCE_DIR}/calcenza_ui ${CMAKE_SOURCE_DIR}/styling ${CMAKE_SOURCE_DIR}/gildens_ui ${CMAKE_SOURCE_DIR}/gildens
  ${CMAKE_SOURCE_DIR}/common)
target_compile_definitions(pagemont PRIVATE PAGEMONT_DEFAULT_PLUGIN_DIR="${PAGEMONT_PLUGIN_DIR}"
  PAGEMONT_DEFAULT_SESSION_DIR="${CMAKE_BINARY_DIR}/session")

# The runner run as a process, with the plug-ins it loads built first: only when every plug-in is in the build.
set(PAGEMONT_RUNNER_PLUGIN_FOLDERS common styling gildens gildens_ui calcenza calcenza_ui)
set(PAGEMONT_RUNNER_HAS_PLUGINS TRUE)
foreach(folder ${PAGEMONT_RUNNER_PLUGIN_FOLDERS})
  if(NOT folder IN_LIST PAGEMONT_FOLDERS)
    set(PAGEMONT_RUNNER_HAS_PLUGINS FALSE)
  endif()
endforeach()
if(PAGEMONT_RUNNER_HAS_PLUGINS)
  pagemont_add_test(pagemont_runner_tests SOURCES runner/tests/SampleSessionTest.cpp
    LIBS pagemont_host_testkit pagemont_host)
  add_dependencies(pagemont_runner_tests pagemont Tessaly QvStyling Gildens GildensUI Calcenza CalcenzaUI)
  target_compile_definitions(pagemont_runner_tests PRIVATE PAGEMONT_PROGRAM="$<TARGET_FILE:pagemont>"
    PAGEMONT_PLUGIN_FOLDER="${PAGEMONT_PLUGIN_DIR}")
endif()
