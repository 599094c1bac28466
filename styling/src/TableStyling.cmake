# The table side of the styling engine: the table pass, its repeating-style search, the cell edge applier
# and the clear-overrides commands.
set(QV_TABLE_STYLING_SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/src/TableStyleSearch.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/src/CellEdgeApplier.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/src/ClearOverrides.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/src/TableSelectionPoint.cpp)
target_sources(QvStyling PRIVATE ${QV_TABLE_STYLING_SOURCES} ${CMAKE_CURRENT_SOURCE_DIR}/src/ClearOverridesCmds.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/src/PassTableStylesCmd.cpp)
target_link_libraries(QvStyling PRIVATE qv_logging_helpers)

pagemont_add_test(styling_table_tests
  SOURCES
    tests/TableStyleSearchTest.cpp
    tests/CellEdgeApplierTest.cpp
    tests/ClearOverridesTest.cpp
    tests/TableStylingSupport.cpp
    tests/TablePassFixture.cpp
    tests/TablePassTest.cpp
    tests/TablePathTest.cpp
    tests/LogRecorder.cpp
    ${QV_TABLE_STYLING_SOURCES}
  LIBS qv_styling_shared qv_logging_helpers pagemont_host_testkit pagemont_host)
target_include_directories(styling_table_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/include
  ${CMAKE_CURRENT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR}/tests)
add_dependencies(styling_table_tests QvStyling)
target_compile_definitions(styling_table_tests PRIVATE QVSTYLING_MODULE="${PAGEMONT_PLUGIN_DIR}/QvStyling.so")

pagemont_add_benchmark(styling_table_bench SOURCES bench/TablePassBench.cpp LIBS pagemont_host_testkit pagemont_host)
if(TARGET styling_table_bench)
  target_include_directories(styling_table_bench PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/include
    ${CMAKE_CURRENT_SOURCE_DIR}/src)
  add_dependencies(styling_table_bench QvStyling)
  target_compile_definitions(styling_table_bench PRIVATE QVSTYLING_MODULE="${PAGEMONT_PLUGIN_DIR}/QvStyling.so")
endif()

if("calcenza" IN_LIST PAGEMONT_FOLDERS AND EXISTS ${CMAKE_SOURCE_DIR}/calcenza/CMakeLists.txt)
  pagemont_add_test(styling_table_formula_tests
    SOURCES tests/TablePassFormulaTest.cpp tests/TablePassFixture.cpp tests/TableStylingSupport.cpp
    LIBS pagemont_host_testkit pagemont_host)
  target_include_directories(styling_table_formula_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/include
    ${CMAKE_CURRENT_SOURCE_DIR}/src
                             ${CMAKE_CURRENT_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/calcenza/include)
  add_dependencies(styling_table_formula_tests QvStyling Calcenza)
  target_compile_definitions(styling_table_formula_tests PRIVATE QVSTYLING_MODULE="${PAGEMONT_PLUGIN_DIR}/QvStyling.so"
                             CALCENZA_MODULE="${PAGEMONT_PLUGIN_DIR}/Calcenza.so")
endif()
