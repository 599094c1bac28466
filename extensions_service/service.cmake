# The service program's own layer. Included from extensions_service/CMakeLists.txt; paths are absolute.

# File-operation helpers with their statuses, and the service log.
add_library(korvane_service_core STATIC
  ${CMAKE_CURRENT_LIST_DIR}/FileSystemError.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TreeCopy.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FileOperationHelpers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ServiceLogger.cpp)
target_include_directories(korvane_service_core PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(korvane_service_core PUBLIC Poco::Foundation)

pagemont_add_test(korvane_service_core_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/TempFolder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/FileOperationHelpersTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/TreeCopyTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/ServiceLoggerTest.cpp
  LIBS korvane_service_core)
