#pragma once
#include "IDs.h"

// IDs of the table-formula plug-in (prefix 0xE71). Implementation IDs, interface IDs, boss class IDs and
// error codes are separate spaces that reuse the same numbers.
enum : uint32 {
    kCalcenzaPrefix = 0xE7100,

    // Plug-in
    kCalcenzaPluginID = 0xE7101,

    // Boss classes
    kCalcenzaSetSortingDataCmdBoss = 0xE7101,
    kCalcenzaSortingCmdBoss = 0xE7102,
    kCalcenzaInsertFormulaCmdBoss = 0xE7103,
    kCalcenzaFormulaTextAttrBoss = 0xE7106,
    kCalcenzaFormulaAdornmentBoss = 0xE7107,
    kCalcenzaUpdateFormulaCmdBoss = 0xE7108,
    kCalcenzaUpdateAllFormulasCmdBoss = 0xE7109,
    kCalcenzaSetFormulaSettingsCmdBoss = 0xE710B,

    // Interfaces
    IID_ICALCENZASORTINGDATA = 0xE7101,
    IID_ICALCENZASORTUTILS = 0xE7102,
    IID_ICALCENZASORTINGCMDDATA = 0xE7103,
    IID_ICALCENZASUITE = 0xE7104,
    IID_ICALCENZAFORMULAUTILS = 0xE7105,
    IID_ICALCENZAFORMULADATA = 0xE7106,
    IID_ICALCENZAFORMULAUIDATA = 0xE7108,
    IID_ICALCENZAUPDATEFORMULACMDDATA = 0xE7109,
    IID_IQVLANGUAGEUTILS = 0xE710C,
    IID_ICALCENZAFORMULASETTINGS = 0xE710D,
    IID_ICALCENZASETFORMULASETTINGSCMDDATA = 0xE710E,
    IID_ICALCENZADOCOBSERVER = 0xE710F,

    // Implementations
    kCalcenzaSetSortingDataCmdImpl = 0xE7101,
    kCalcenzaSetSortingDataImpl = 0xE7102,
    kCalcenzaSortingDataPersistImpl = 0xE7103,
    kCalcenzaSortUtilsImpl = 0xE7104,
    kCalcenzaSortingCmdImpl = 0xE7105,
    kCalcenzaSortingCmdDataImpl = 0xE7106,
    kCalcenzaFormulaUtilsImpl = 0xE7107,
    kCalcenzaInsertFormulaCmdImpl = 0xE7108,
    kCalcenzaFormulaUIDataImpl = 0xE7109,
    kCalcenzaSuiteASBImpl = 0xE710A,
    kCalcenzaSuiteTableCSBImpl = 0xE710B,
    kCalcenzaSuiteTextCSBImpl = 0xE710C,
    kCalcenzaSuiteTableCSBSelectionExtImpl = 0xE710D,
    kCalcenzaSuiteTextCSBSelectionExtImpl = 0xE710E,
    kCalcenzaFormulaScriptProviderImpl = 0xE710F,
    kCalcenzaDocObserverImpl = 0xE7110,
    kCalcenzaFormulaDataImpl = 0xE7114,
    kCalcenzaFormulaTextAttrReportImpl = 0xE7115,
    kCalcenzaFormulaTextAttrImportExportImpl = 0xE7116,
    kCalcenzaFormulaTextAdornmentImpl = 0xE7117,
    kCalcenzaUpdateFormulaCmdDataImpl = 0xE7118,
    kCalcenzaUpdateFormulaCmdImpl = 0xE7119,
    kCalcenzaUpdateAllFormulasCmdImpl = 0xE711A,
    kQvLanguageUtilsImpl = 0xE711D,
    kCalcenzaSetFormulaSettingsCmdImpl = 0xE711E,
    kCalcenzaSetFormulaSettingsCmdDataImpl = 0xE711F,
    kCalcenzaFormulaSettingsImpl = 0xE7120,
    kCalcenzaDocResponderImpl = 0xE7121,

    // Other numbers
    /// The change ID of the show-formulas broadcast.
    kCalcenzaShowFormulasChangeID = 0xE710B,
    /// The script ID of the formula property ("CZFA").
    kCalcenzaFormulaPropertyScriptID = 0x435A4641,
};

// Error codes (host error codes).
enum : int32 {
    /// The tokenizer reached the end of the text.
    kCalcenzaNoMoreTokens = 0xE7101,
    /// The formula or a format sample cannot be read.
    kCalcenzaFormulaSyntaxError = 0xE7102,
    /// A text is not a number, a reference leaves the grid, or a cell cannot be read.
    kCalcenzaNotANumberError = 0xE7103,
    /// An A1 reference lies outside the table body.
    kCalcenzaHeaderCellsError = 0xE7104,
    /// The formula script property cannot be read or written.
    kCalcenzaScriptAccessError = 0xE7105,
};
