/*
 * Declares the plug-in's numeric IDs for boss classes, implementations, the two dialog resources,
 * the five menu actions and the widgets of the sorting and formula dialogs. The menu action
 * compares against the action IDs and opens dialogs by resource ID. The dialogs' controllers and
 * observers find their widgets by these widget IDs, and each lookup that finds no widget makes its
 * call do nothing.
 */
#pragma once
#include "UIIDs.h"

// IDs of the table-formula dialogs plug-in (prefix 0xE718). Implementation, boss class, action and widget
// IDs are separate spaces that reuse the same numbers.
enum : uint32 {
    kCalcenzaUIPrefix = 0xE7180,

    // Plug-in (also names its dialog resources)
    kCalcenzaUIPluginID = 0xE7181,

    // Boss classes
    kCalcenzaUIActionComponentBoss = 0xE7181,
    kCalcenzaSortingDialogBoss = 0xE7182,
    kCalcenzaFormulaDialogBoss = 0xE7183,
    kCalcenzaFormulaEditBoxWidgetBoss = 0xE7184,

    // Implementations
    kCalcenzaUIMenuActionImpl = 0xE7181,
    // The classes' CREATE_PMINTERFACE lines register them under these implementation IDs.
    kCalcenzaSortingDialogControllerImpl = 0xE7183,
    kCalcenzaSortingDialogObserverImpl = 0xE7184,
    kCalcenzaFormulaDialogControllerImpl = 0xE718A,
    kCalcenzaFormulaDialogObserverImpl = 0xE718B,
    kCalcenzaFormulaEditBoxEHImpl = 0xE718C,

    // Dialog resources ('VIEW')
    kCalcenzaSortingDialogResourceID = 7001,
    // The menu action passes these resource IDs to CalcenzaUIUtils::CreateModalDialog.
    kCalcenzaFormulaDialogResourceID = 7002,
};

// Actions
constexpr ActionID kCalcenzaSortTableActionID(0xE7181);
// Insert and edit share this one action; the menu action names it by what the selection holds.
constexpr ActionID kCalcenzaInsertFormulaActionID(0xE7183);
constexpr ActionID kCalcenzaUpdateFormulaActionID(0xE7184);
constexpr ActionID kCalcenzaUpdateAllFormulasActionID(0xE7185);
constexpr ActionID kCalcenzaShowHideFormulasActionID(0xE7187);

// Widgets of the sorting dialog
constexpr WidgetID kCalcenzaSortKey1ColumnWidgetID(0xE7182);
// The sort key widgets are also listed by key in CalcenzaSortingDialogKeys.
constexpr WidgetID kCalcenzaSortKey1AscendingWidgetID(0xE7184);
constexpr WidgetID kCalcenzaSortKey1DescendingWidgetID(0xE7185);
constexpr WidgetID kCalcenzaSortKey1TypeWidgetID(0xE71A4);
constexpr WidgetID kCalcenzaSortKey2ColumnWidgetID(0xE7186);
constexpr WidgetID kCalcenzaSortKey2AscendingWidgetID(0xE7188);
constexpr WidgetID kCalcenzaSortKey2DescendingWidgetID(0xE7189);
constexpr WidgetID kCalcenzaSortKey2TypeWidgetID(0xE71A6);
constexpr WidgetID kCalcenzaSortKey3ColumnWidgetID(0xE718B);
constexpr WidgetID kCalcenzaSortKey3AscendingWidgetID(0xE718C);
constexpr WidgetID kCalcenzaSortKey3DescendingWidgetID(0xE718D);
constexpr WidgetID kCalcenzaSortKey3TypeWidgetID(0xE71A8);
// The three scope buttons map to scope values 0, 1 and 2 in the sorting options.
constexpr WidgetID kCalcenzaSortScopeTableWidgetID(0xE7191);
constexpr WidgetID kCalcenzaSortScopeColumnsWidgetID(0xE7192);
constexpr WidgetID kCalcenzaSortScopeSelectionWidgetID(0xE7193);
constexpr WidgetID kCalcenzaSortLanguageWidgetID(0xE7195);
constexpr WidgetID kCalcenzaSortCaseSensitiveWidgetID(0xE7196);

// Widgets of the formula dialog
constexpr WidgetID kCalcenzaFormulaTextWidgetID(0xE719D);
constexpr WidgetID kCalcenzaFormulaFormatWidgetID(0xE719F);
// The function list's selected index is passed to ICalcenzaFormulaUtils as the function index.
constexpr WidgetID kCalcenzaFormulaFunctionListWidgetID(0xE71A1);
constexpr WidgetID kCalcenzaFormulaExampleWidgetID(0xE71A3);
