/*
 * Gives CalcenzaUI tests a gtest base: a test calls Build to make a table fixture, selects cells
 * or text in it, then drives actions by ID and reads their enabled state, their names and any
 * alerts shown. Every helper except Alerts and Translated reads members set in SetUp, and any
 * helper that touches the table needs Build to have run first.
 */
#pragma once
#include "CAlert.h"
#include "CalcenzaUIID.h"
#include "DialogDriver.h"
#include "DocumentUtils.h"
#include "Host.h"
#include "IActionManager.h"
#include "IActiveContext.h"
#include "IApplication.h"
#include "ICalcenzaFormulaSettings.h"
#include "ICalcenzaFormulaUIData.h"
#include "ICalcenzaFormulaUtils.h"
#include "ICalcenzaSortingData.h"
#include "IControlView.h"
#include "IDialog.h"
#include "IDialogMgr.h"
#include "ISelectionManager.h"
#include "ISelectionUtils.h"
#include "ISession.h"
#include "InterfacePtr.h"
#include "TableFixture.h"
#include "TextRange.h"
#include "IStartEndData.h"
#include "ITextModel.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

// Rows of cell texts, outer vector top to bottom, as handed to TableFixtureBuilder.
typedef std::vector<std::vector<std::string>> Grid;

/// Starts the host, loads Calcenza and CalcenzaUI through the host's loader and reaches the application's
/// action and dialog managers, the active selection and the formula utilities.
class CalcenzaUITest : public ::testing::Test
{
protected:
    // The host must start before plug-ins load, and both modules must load before the application
    // is queried. A failed ASSERT returns from SetUp at once, leaving the later members null.
    void SetUp() override
    {
        Host::Start();
        std::string error;
        ASSERT_TRUE(Host::LoadPlugIn(CALCENZA_MODULE, error)) << error;
        ASSERT_TRUE(Host::LoadPlugIn(CALCENZAUI_MODULE, error)) << error;
        app.reset(QuerySessionApplication());
        ASSERT_TRUE(app);
        actions.reset(static_cast<IActionManager*>(app->QueryInterface(PMIID(IID_IACTIONMANAGER))));
        dialogs.reset(static_cast<IDialogMgr*>(app->QueryInterface(PMIID(IID_IDIALOGMGR))));
        utils.reset(UtilsBoss::QueryUtils<ICalcenzaFormulaUtils>());
        ASSERT_TRUE(actions && dialogs && utils);
        selection = app->GetActiveContext()->GetContextSelection();
        ASSERT_TRUE(selection);
    }
    // Releases the fixture and interfaces in reverse order of acquisition, all before Host::Stop,
    // so nothing is released after the host is gone.
    void TearDown() override
    {
        fx.reset();
        utils.reset();
        dialogs.reset();
        actions.reset();
        app.reset();
        Host::Stop();
    }

    // Replaces any earlier fixture; headerRows of 0 gives a table with no header rows.
    void Build(const Grid& rows, int32 headerRows = 0)
    {
        fx = testkit::TableFixtureBuilder(rows).HeaderRows(headerRows).Build();
    }
    void SelectCells(int32 top, int32 left, int32 bottom, int32 right)
    {
        ASSERT_TRUE(selection->SelectTableCells(fx->Table(), GridArea(top, left, bottom, right)));
    }
    /// The text range of a cell: start, and end one past its end marker.
    std::pair<int32, int32> CellRange(int32 row, int32 col) const
    {
        // Both start at -1, which the caller sees for any value GetCellTextRange leaves unset.
        int32 start = -1, end = -1;
        utils->GetCellTextRange(fx->Table(), GridAddress(row, col), start, end);
        return {start, end};
    }
    /// A caret (or a range) of text in a cell, counted from the cell's text start.
    void SelectInCell(int32 row, int32 col, int32 from, int32 to)
    {
        // Offsets are relative to the cell's text start: with the cell starting at 40, from 2 and
        // to 5 select 42 to 45, and from equal to to gives a caret.
        const int32 start = CellRange(row, col).first;
        ASSERT_TRUE(selection->SelectText(fx->Story(), RangeData(start + from, start + to)));
    }

    IActiveContext* Context() const { return app->GetActiveContext(); }
    bool Perform(ActionID action) { return actions->PerformAction(Context(), action); }
    bool IsEnabled(ActionID action)
    {
        // Action states are refreshed first so the answer reflects the current selection.
        actions->UpdateActionStates(Context());
        return actions->IsEnabled(action);
    }
    std::string Title(ActionID action)
    {
        actions->UpdateActionStates(Context());
        return actions->GetActionName(action).GetUTF8String();
    }
    /// The messages of the alerts shown so far.
    static std::vector<std::string> Alerts()
    {
        std::vector<std::string> out;
        for (const CAlert::Shown& a : CAlert::GetShownAlerts())
            out.push_back(a.message.GetUTF8String());
        return out;
    }
    static std::string Translated(const char* key)
    {
        PMString s(key);
        s.Translate();
        return s.GetUTF8String();
    }

    InterfacePtr<IApplication> app;
    InterfacePtr<IActionManager> actions;
    InterfacePtr<IDialogMgr> dialogs;
    InterfacePtr<ICalcenzaFormulaUtils> utils;
    // Taken from the active context and not reference-counted, unlike the interface members above.
    ISelectionManager* selection = nullptr;
    // Empty until Build; the selection helpers dereference it.
    std::unique_ptr<testkit::TableFixture> fx;
};
