# Formulas in table cells: the formula text attribute, formula runs, the formula commands, the
# show-formulas setting with its document hooks, and the formula script property.
target_sources(Calcenza PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/CalcenzaFormulaData.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CalcenzaFormulaTextAttrReport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CalcenzaFormulaTextAttrImportExport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CalcenzaFormulaTextAdornment.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FormulaIterator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FormulaResult.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CalcenzaFormulaUIData.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CalcenzaUpdateFormulaCmdData.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CalcenzaInsertFormulaCmd.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CalcenzaUpdateFormulaCmd.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CalcenzaUpdateAllFormulasCmd.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CalcenzaFormulaSettings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CalcenzaSetFormulaSettingsCmdData.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CalcenzaSetFormulaSettingsCmd.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CalcenzaDocObserver.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CalcenzaDocResponder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CalcenzaFormulaScriptProvider.cpp)

pagemont_add_test(calcenza_formula_cmd_tests
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/CalcenzaFormulaTextAttrTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/FormulaIteratorTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/CalcenzaFormulaCmdTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/CalcenzaFormulaHistoryTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/FormulaTableModelTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/CalcenzaFormulaSettingsTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/CalcenzaFormulaScriptProviderTest.cpp
  LIBS pagemont_host_testkit pagemont_host ICU::uc
  PLUGINS Calcenza)
target_include_directories(calcenza_formula_cmd_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/include
  ${CMAKE_CURRENT_LIST_DIR})
