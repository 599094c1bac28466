# The service program's own layer. Included from extensions_service/CMakeLists.txt; paths are absolute.

# File-operation helpers with their statuses, the service log, and the bound on repeated error lines. The
# tree copy is built twice: as the service has it, and with its fault points for the tests
# (korvane_service_core_faults, which nothing but the tests links).
add_library(korvane_service_files OBJECT
  ${CMAKE_CURRENT_LIST_DIR}/FileSystemError.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PathWalk.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TreeWalk.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AccessList.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StagingRecords.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CreationMask.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TreeRemoval.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FileOperationHelpers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ServiceLogger.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ErrorLineLimiter.cpp)
target_link_libraries(korvane_service_files PUBLIC Poco::Foundation)
foreach(core korvane_service_core korvane_service_core_faults)
  add_library(${core} STATIC $<TARGET_OBJECTS:korvane_service_files> ${CMAKE_CURRENT_LIST_DIR}/TreeCopy.cpp)
  target_include_directories(${core} PUBLIC ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(${core} PUBLIC Poco::Foundation)
endforeach()
set_target_properties(korvane_service_core_faults PROPERTIES EXCLUDE_FROM_ALL ON)
target_compile_definitions(korvane_service_core_faults PUBLIC KORVANE_COPY_FAULT_POINTS)

pagemont_add_test(korvane_service_core_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/ServiceFiles.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/FileOperationHelpersTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/TreeCopyTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/TreeWalkTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/PathWalkTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/ErrorLineLimiterTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/CreationMaskTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/ServiceLoggerTest.cpp
  LIBS korvane_service_core_faults pagemont_testkit_fs)

# The server, the request dispatch and the file commands.
add_library(korvane_service_server STATIC
  ${CMAKE_CURRENT_LIST_DIR}/FileOpCommand.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CopyFileCommand.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CreateDirectoryCommand.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DeleteFileCommand.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ExistCommand.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IsFileCommand.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IsDirectoryCommand.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IsLinkCommand.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IsDirectoryEmptyCommand.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AddPermissionCommand.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MakeReadableCommand.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VembElevateServer.cpp)
target_link_libraries(korvane_service_server PUBLIC korvane_service_core rozozerezeda_ncomm Poco::Foundation)

# The program: started as root, serves until "QuitServer" or SIGTERM.
add_executable(KorvaneExtensionsService ${CMAKE_CURRENT_LIST_DIR}/KorvaneExtensionsService.cpp)
target_link_libraries(KorvaneExtensionsService PRIVATE korvane_service_server)

# Runs a program with system calls made to fail as some file systems fail them (a seccomp filter), for the
# service's tests.
if(NOT PAGEMONT_LIBRARIES_ONLY)
  add_executable(korvane_syscall_faults ${CMAKE_CURRENT_LIST_DIR}/tests/SyscallFaults.cpp)
  # The copy's own tests again where RENAME_NOREPLACE is refused: the same guarantees by other means.
  add_test(NAME korvane_service_copies_without_noreplace
           COMMAND korvane_syscall_faults --refuse-noreplace $<TARGET_FILE:korvane_service_core_tests>
                   --gtest_filter=TreeCopy.*:CopyPath.*:StagingRecords.*:*PathWalkTest.Copy*)
  set_tests_properties(korvane_service_copies_without_noreplace PROPERTIES TIMEOUT 300)
  if(PAGEMONT_SANITIZE_KIND STREQUAL "thread")
    set_tests_properties(korvane_service_copies_without_noreplace PROPERTIES ENVIRONMENT
      "TSAN_OPTIONS=second_deadlock_stack=1 suppressions=${PROJECT_SOURCE_DIR}/cmake/tsan-suppressions.txt")
  endif()
endif()

# The program as a process over its socket, with a hand-written client.
pagemont_add_test(korvane_service_e2e_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/ServiceFiles.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/ServiceClient.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/ServiceEndToEndTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/ServiceLinkTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/ServiceLimitsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/ServiceBoundsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/ServiceCopyTest.cpp
  LIBS pagemont_testkit_fs)
if(TARGET korvane_service_e2e_tests)
  target_compile_definitions(korvane_service_e2e_tests PRIVATE
    KORVANE_SERVICE_PROGRAM="$<TARGET_FILE:KorvaneExtensionsService>"
    KORVANE_SYSCALL_FAULTS="$<TARGET_FILE:korvane_syscall_faults>")
  add_dependencies(korvane_service_e2e_tests KorvaneExtensionsService korvane_syscall_faults)
endif()

# Ping round trips against a raw socket echo of the same bytes.
pagemont_add_benchmark(korvane_service_bench
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/bench/ServiceBench.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/ServiceFiles.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/ServiceClient.cpp
  LIBS pagemont_testkit_fs)
if(TARGET korvane_service_bench)
  target_include_directories(korvane_service_bench PRIVATE ${CMAKE_CURRENT_LIST_DIR}/tests)
  target_compile_definitions(korvane_service_bench PRIVATE
    KORVANE_SERVICE_PROGRAM="$<TARGET_FILE:KorvaneExtensionsService>")
  add_dependencies(korvane_service_bench KorvaneExtensionsService)
endif()
