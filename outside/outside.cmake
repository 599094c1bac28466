# Stand-ins for the libraries outside the system that PlugroveCmd links.
set(OUTSIDE_DIR ${CMAKE_CURRENT_LIST_DIR})

# The core library's package reader, kept apart so that its tests and fuzz target can call it directly.
add_library(plugrove_package STATIC
  ${OUTSIDE_DIR}/core_lib/src/ByteSource.cpp
  ${OUTSIDE_DIR}/core_lib/src/JsonFields.cpp
  ${OUTSIDE_DIR}/core_lib/src/Package.cpp
  ${OUTSIDE_DIR}/core_lib/src/TextChecks.cpp
  ${OUTSIDE_DIR}/core_lib/src/Version.cpp
  ${OUTSIDE_DIR}/core_lib/src/ZipReader.cpp)
target_include_directories(plugrove_package PUBLIC ${OUTSIDE_DIR}/core_lib/include ${OUTSIDE_DIR}/core_lib/src)
target_link_libraries(plugrove_package PUBLIC Poco::Foundation Poco::JSON)
set_target_properties(plugrove_package PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)

# The extension-management core library.
add_library(PlugroveCoreLib SHARED
  ${OUTSIDE_DIR}/core_lib/src/CoreLib.cpp
  ${OUTSIDE_DIR}/core_lib/src/JournalText.cpp
  ${OUTSIDE_DIR}/core_lib/src/Products.cpp
  ${OUTSIDE_DIR}/core_lib/src/Statuses.cpp
  ${OUTSIDE_DIR}/core_lib/src/Store.cpp
  ${OUTSIDE_DIR}/core_lib/src/StoreFolders.cpp)
target_include_directories(PlugroveCoreLib PUBLIC ${OUTSIDE_DIR}/core_lib/include)
target_link_libraries(PlugroveCoreLib PRIVATE plugrove_package pagemont_platform Poco::Foundation Poco::JSON
  Threads::Threads)
set_target_properties(PlugroveCoreLib PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)

# The messaging library.
add_library(OssuanMessage5 SHARED ${OUTSIDE_DIR}/ossuan/src/OssuanMessage5.cpp)
target_include_directories(OssuanMessage5 PUBLIC ${OUTSIDE_DIR}/ossuan/include)
set_target_properties(OssuanMessage5 PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)

pagemont_add_test(plugrove_core_lib_tests
  SOURCES ${OUTSIDE_DIR}/tests/CoreLibApiTest.cpp
  LIBS PlugroveCoreLib pagemont_testkit_fs Poco::Zip Poco::Foundation)

# The package reader under its fuzz target's corpus and seeded mutations, in every build.
pagemont_add_test(plugrove_package_tests
  SOURCES ${OUTSIDE_DIR}/tests/PackageFuzzCorpusTest.cpp ${OUTSIDE_DIR}/tests/PackageFuzzTarget.cpp
  LIBS plugrove_package pagemont_testkit_fs)
target_compile_definitions(plugrove_package_tests PRIVATE
  PACKAGE_CORPUS_DIR="${OUTSIDE_DIR}/tests/package_fuzz_corpus")

# The package reader under libFuzzer (clang only): cmake -DCMAKE_CXX_COMPILER=clang++ -DPAGEMONT_FUZZ=ON
option(PAGEMONT_FUZZ "Build the libFuzzer targets (needs clang)" OFF)
if(PAGEMONT_FUZZ AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  target_compile_options(plugrove_package PRIVATE -fsanitize=fuzzer-no-link)
  add_executable(plugrove_package_fuzz ${OUTSIDE_DIR}/tests/PackageFuzzTarget.cpp)
  target_compile_options(plugrove_package_fuzz PRIVATE -fsanitize=fuzzer)
  target_link_options(plugrove_package_fuzz PRIVATE -fsanitize=fuzzer)
  target_link_libraries(plugrove_package_fuzz PRIVATE plugrove_package pagemont_testkit_fs)
endif()
