# The table side of the styling engine: the table pass, its repeating-style search, the cell edge applier
# and the clear-overrides commands.
target_sources(qv_styling_engine PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/src/TableStyleSearch.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/src/CellEdgeApplier.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/src/ClearOverrides.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/src/TableSelectionPoint.cpp)
target_sources(QvStyling PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/src/ClearOverridesCmds.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/src/PassTableStylesCmd.cpp)

pagemont_add_test(styling_table_tests
  SOURCES
    tests/TableStyleSearchTest.cpp
    tests/CellEdgeApplierTest.cpp
    tests/ClearOverridesTest.cpp
    tests/TableStylingSupport.cpp
    tests/TablePassFixture.cpp
    tests/TablePassTest.cpp
    tests/TablePathTest.cpp
  LIBS qv_styling_engine pagemont_log_testkit pagemont_host_testkit pagemont_host
  PLUGINS QvStyling)
target_include_directories(styling_table_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests)

pagemont_add_benchmark(styling_table_bench SOURCES bench/TablePassBench.cpp LIBS pagemont_host_testkit pagemont_host
  PLUGINS QvStyling)
if(TARGET styling_table_bench)
  target_include_directories(styling_table_bench PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/include
    ${CMAKE_CURRENT_SOURCE_DIR}/src)
endif()

if("calcenza" IN_LIST PAGEMONT_FOLDERS AND EXISTS ${CMAKE_SOURCE_DIR}/calcenza/CMakeLists.txt)
  pagemont_add_test(styling_table_formula_tests
    SOURCES tests/TablePassFormulaTest.cpp tests/TablePassFixture.cpp tests/TableStylingSupport.cpp
    LIBS pagemont_host_testkit pagemont_host
    PLUGINS QvStyling Calcenza)
  target_include_directories(styling_table_formula_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/include
    ${CMAKE_CURRENT_SOURCE_DIR}/src
                             ${CMAKE_CURRENT_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/calcenza/include)
endif()
