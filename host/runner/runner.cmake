# The pagemont runner: lists the loaded plug-ins, or runs the sample session through them. The session
# reaches the plug-ins only through their interfaces, so it needs their headers, not their code.
add_executable(pagemont runner/main.cpp runner/SampleSession.cpp ${CMAKE_SOURCE_DIR}/gildens_ui/GildenUINodeID.cpp)
target_link_libraries(pagemont PRIVATE pagemont_host)
target_include_directories(pagemont PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/runner ${CMAKE_SOURCE_DIR}/calcenza
  ${CMAKE_SOURCE_DIR}/calcenza_ui ${CMAKE_SOURCE_DIR}/styling ${CMAKE_SOURCE_DIR}/gildens_ui ${CMAKE_SOURCE_DIR}/gildens
  ${CMAKE_SOURCE_DIR}/common)
target_compile_definitions(pagemont PRIVATE PAGEMONT_DEFAULT_PLUGIN_DIR="${PAGEMONT_PLUGIN_DIR}"
  PAGEMONT_DEFAULT_SESSION_DIR="${CMAKE_BINARY_DIR}/session")
