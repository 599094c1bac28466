# The command line PlugroveCmd: the command layer, its listings, the result message and the program.
set(PGCMD_DIR ${CMAKE_CURRENT_LIST_DIR})

add_library(plugrove_cmd_layer STATIC
  ${PGCMD_DIR}/src/ConsoleText.cpp
  ${PGCMD_DIR}/src/CPlugrove.cpp
  ${PGCMD_DIR}/src/CPlugroveCmd.cpp
  ${PGCMD_DIR}/src/CPlugroveListings.cpp
  ${PGCMD_DIR}/src/ExtractLimitSetting.cpp
  ${PGCMD_DIR}/src/FetchCredentials.cpp
  ${PGCMD_DIR}/src/ManagerLaunch.cpp
  ${PGCMD_DIR}/src/ResultNotifier.cpp)
target_include_directories(plugrove_cmd_layer PUBLIC ${PGCMD_DIR}/src)
target_link_libraries(plugrove_cmd_layer PUBLIC PlugroveCoreLib OssuanMessage5 pgcl_logging pagemont_platform
  Poco::Util Poco::Foundation PRIVATE plugrove_signin plugrove_manager_launcher)

add_executable(PlugroveCmd ${PGCMD_DIR}/src/main.cpp)
target_link_libraries(PlugroveCmd PRIVATE plugrove_cmd_layer)

pagemont_add_test(plugrove_cmd_tests
  SOURCES ${PGCMD_DIR}/tests/CmdWorld.cpp ${PGCMD_DIR}/tests/PackageMaker.cpp
          ${PGCMD_DIR}/tests/CmdOptionsTest.cpp ${PGCMD_DIR}/tests/CmdInstallTest.cpp
          ${PGCMD_DIR}/tests/CmdListTest.cpp ${PGCMD_DIR}/tests/ConsoleTextTest.cpp
          ${PGCMD_DIR}/tests/CmdPackageTest.cpp ${PGCMD_DIR}/tests/CmdStoreSafetyTest.cpp
  LIBS plugrove_cmd_layer pagemont_zip_testkit pagemont_testkit_fs Poco::Zip Poco::Foundation)
target_compile_definitions(plugrove_cmd_tests PRIVATE PLUGROVE_CMD_PATH="$<TARGET_FILE:PlugroveCmd>")
add_dependencies(plugrove_cmd_tests PlugroveCmd)

# Costs per record of the registry's redirections and of "/list:all" as stores grow.
pagemont_add_benchmark(plugrove_cmd_bench
  SOURCES ${PGCMD_DIR}/bench/ScaleBench.cpp
  LIBS plugrove_cmd_layer plugrove_product_config plugrove_manager_launcher pagemont_testkit_fs)
