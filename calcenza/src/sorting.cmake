# Sorting of the plug-in Calcenza: the sorting options and their command, the sort engine, the sorting
# command and sort utilities, and the table-formula selection suite.
target_sources(Calcenza PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/CalcenzaSetSortingData.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CalcenzaSortingDataPersist.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CalcenzaSetSortingDataCmd.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CalcenzaSortEngine.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CalcenzaSortingCmdData.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CalcenzaSortingCmd.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CalcenzaSortUtils.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CalcenzaSuiteASB.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CalcenzaSuiteTableCSB.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CalcenzaSuiteTextCSB.cpp)

pagemont_add_test(calcenza_sort_tests
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/CalcenzaSortingDataTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/CalcenzaSortEngineTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/CalcenzaSortUtilsTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/CalcenzaSuiteTest.cpp
  LIBS pagemont_host_testkit pagemont_host ICU::uc
  PLUGINS Calcenza)
target_include_directories(calcenza_sort_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/include ${CMAKE_CURRENT_LIST_DIR}
  ${CMAKE_CURRENT_SOURCE_DIR}/tests)

pagemont_add_benchmark(calcenza_sort_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench/SortBench.cpp
  LIBS pagemont_host_testkit pagemont_host ICU::uc
  PLUGINS Calcenza)
if(TARGET calcenza_sort_bench)
  target_include_directories(calcenza_sort_bench PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/include ${CMAKE_CURRENT_LIST_DIR})
endif()
