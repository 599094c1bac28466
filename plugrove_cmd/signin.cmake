# Automatic sign-in through the sign-in library.
add_library(plugrove_signin STATIC
  signin/TrustedLibraryFile.cpp
  signin/ZeidClientSettings.cpp
  signin/ZeidConnect.cpp
  signin/ZeidCredentials.cpp
  signin/ZeidLoader.cpp)
target_include_directories(plugrove_signin PUBLIC ${CMAKE_CURRENT_LIST_DIR}/signin)
target_link_libraries(plugrove_signin
  PUBLIC zeid_headers
  PRIVATE pgcl_logging pagemont_platform Poco::Foundation ${CMAKE_DL_LIBS})

pagemont_add_test(plugrove_signin_tests
  SOURCES tests/SignInTestSupport.cpp tests/SendrelSpecifierTest.cpp tests/PCDInitListsTest.cpp
          tests/ZeidLoaderTest.cpp tests/ZeidCredentialsTest.cpp tests/ManagerLauncherTest.cpp
  LIBS plugrove_signin plugrove_product_config plugrove_manager_launcher pgcl_logging pagemont_testkit_fs
       pagemont_platform Poco::Foundation)
target_compile_definitions(plugrove_signin_tests PRIVATE
  ZEID_LIB_FILE="$<TARGET_FILE:ZeidLib>"
  CAPS_LIB_FILE="$<TARGET_FILE:korvane_caps>"
  MANAGER_APP_FILE="$<TARGET_FILE:plugrove_manager>")
add_dependencies(plugrove_signin_tests ZeidLib plugrove_manager)

# The program driven as a process with the sign-in library and the manager application.
pagemont_add_test(plugrove_cmd_signin_tests
  SOURCES tests/CmdWorld.cpp tests/PackageMaker.cpp tests/SignInTestSupport.cpp
          tests/CmdSignInTest.cpp tests/CmdLaunchTest.cpp
  LIBS pagemont_testkit_fs Poco::Zip Poco::Foundation)
target_include_directories(plugrove_cmd_signin_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/tests)
target_compile_definitions(plugrove_cmd_signin_tests PRIVATE
  PLUGROVE_CMD_PATH="$<TARGET_FILE:PlugroveCmd>"
  ZEID_LIB_FILE="$<TARGET_FILE:ZeidLib>"
  MANAGER_APP_FILE="$<TARGET_FILE:plugrove_manager>")
add_dependencies(plugrove_cmd_signin_tests PlugroveCmd ZeidLib plugrove_manager)
