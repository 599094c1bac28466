/*
 * Tests the five formula menu actions through their enabling, titles and effects, with and without
 * a document. Each test builds a table, sets a cell selection or a caret in a cell, and queues a
 * formula dialog script where needed. It then checks the cell texts, whose results are followed by
 * a space, and the stored formulas that the utilities read back. The selection decides whether the
 * insert action inserts, edits or is disabled, and whether update is enabled.
 */
#include "CalcenzaUITestSupport.h"

#include <functional>

namespace {

// The menu tests need no setup beyond the shared fixture.
typedef CalcenzaUITest CalcenzaUIMenuActionTest;

TEST_F(CalcenzaUIMenuActionTest, TheFiveActionsAreDeclaredInTheTableMenu)
{
    const std::vector<ActionID> declared = actions->GetActions();
    for (ActionID a : {kCalcenzaSortTableActionID, kCalcenzaInsertFormulaActionID, kCalcenzaUpdateFormulaActionID,
                       kCalcenzaUpdateAllFormulasActionID, kCalcenzaShowHideFormulasActionID}) {
        // The action number is printed so that a failure names the missing action.
        EXPECT_NE(std::find(declared.begin(), declared.end(), a), declared.end()) << a.Get();
        EXPECT_EQ(actions->GetMenuPath(a), "Table:Formulas");
    }
}

// With no document open, only show/hide is enabled, and it toggles the session setting. The title
// names what the action would do next, so "Hide Formulas" appears while formulas are shown.
TEST_F(CalcenzaUIMenuActionTest, WithoutADocumentShowHideWorksOnTheSessionSetting)
{
    EXPECT_FALSE(IsEnabled(kCalcenzaUpdateAllFormulasActionID));
    EXPECT_FALSE(IsEnabled(kCalcenzaSortTableActionID));
    EXPECT_FALSE(IsEnabled(kCalcenzaInsertFormulaActionID));
    EXPECT_TRUE(IsEnabled(kCalcenzaShowHideFormulasActionID));

    InterfacePtr<ICalcenzaFormulaSettings> session(static_cast<ICalcenzaFormulaSettings*>(
        SessionData::QuerySessionWorkSpace(PMIID(IID_ICALCENZAFORMULASETTINGS))));
    ASSERT_TRUE(session);
    const bool before = session->GetShowFormulas();
    EXPECT_EQ(Title(kCalcenzaShowHideFormulasActionID), before ? "Hide Formulas" : "Show Formulas");
    ASSERT_TRUE(Perform(kCalcenzaShowHideFormulasActionID));
    EXPECT_EQ(session->GetShowFormulas() != 0, !before);
    EXPECT_EQ(Title(kCalcenzaShowHideFormulasActionID), !before ? "Hide Formulas" : "Show Formulas");
}

// Once a document is open, show/hide changes the document's own setting and leaves the session's
// alone. Update all is enabled even though the table has no formulas yet.
TEST_F(CalcenzaUIMenuActionTest, ShowHideChangesOnlyTheFrontDocumentsSetting)
{
    Build({{"1", "2"}});
    InterfacePtr<ICalcenzaFormulaSettings> doc(fx->Document()->GetDocWorkSpace(),
                                               PMIID(IID_ICALCENZAFORMULASETTINGS));
    InterfacePtr<ICalcenzaFormulaSettings> session(static_cast<ICalcenzaFormulaSettings*>(
        SessionData::QuerySessionWorkSpace(PMIID(IID_ICALCENZAFORMULASETTINGS))));
    ASSERT_TRUE(doc && session);
    const bool docBefore = doc->GetShowFormulas(), sessionBefore = session->GetShowFormulas();
    ASSERT_TRUE(Perform(kCalcenzaShowHideFormulasActionID));
    EXPECT_EQ(doc->GetShowFormulas() != 0, !docBefore);
    EXPECT_EQ(session->GetShowFormulas() != 0, sessionBefore);
    EXPECT_TRUE(IsEnabled(kCalcenzaUpdateAllFormulasActionID));
}

// Insert needs exactly one cell. For an empty cell, the proposed "=SUM(ABOVE)" adds 1 and 3 to
// give "4 ", with a space after the result. Update needs a formula somewhere in the selection, and
// insert is disabled for the same two cells.
TEST_F(CalcenzaUIMenuActionTest, InsertTitleAndEnablingFollowTheSelection)
{
    Build({{"1", "2"}, {"3", "4"}, {"", ""}});
    const std::string defaultTitle = Title(kCalcenzaInsertFormulaActionID);

    // Two cells: no formula can go in, the title stays; nothing to update yet.
    SelectCells(0, 0, 1, 2);
    EXPECT_FALSE(IsEnabled(kCalcenzaInsertFormulaActionID));
    EXPECT_EQ(Title(kCalcenzaInsertFormulaActionID), defaultTitle);
    EXPECT_FALSE(IsEnabled(kCalcenzaUpdateFormulaActionID));

    // One empty cell takes a new formula, through the dialog.
    SelectCells(2, 0, 3, 1);
    EXPECT_TRUE(IsEnabled(kCalcenzaInsertFormulaActionID));
    EXPECT_EQ(Title(kCalcenzaInsertFormulaActionID), "Insert Formula...");
    std::string proposed;
    dialogs->QueueModalScript([&](DialogDriver& d) {
        proposed = d.Text(kCalcenzaFormulaTextWidgetID);
        EXPECT_TRUE(d.PressOK());
    });
    ASSERT_TRUE(Perform(kCalcenzaInsertFormulaActionID));
    // The dialog used the queued script, so no script is left over for later tests.
    EXPECT_EQ(dialogs->CountQueuedScripts(), 0);
    EXPECT_EQ(proposed, "=SUM(ABOVE)");
    EXPECT_EQ(fx->CellText(2, 0), "4 ");

    // Two cells of which one holds a formula can be updated.
    SelectCells(1, 0, 3, 1);
    EXPECT_TRUE(IsEnabled(kCalcenzaUpdateFormulaActionID));
    EXPECT_FALSE(IsEnabled(kCalcenzaInsertFormulaActionID));
}

// A caret at the start of a formula cell opens the dialog with the formula as typed, not its
// stored form. The dialog's data range is that caret, collapsed at the cell's first index, and it
// is marked as not new. The results show the arithmetic: A1 + B2 = 1 + 4 = 5, and B1 * A2 = 2 * 3
// = 6.
TEST_F(CalcenzaUIMenuActionTest, EditingACaretInAFormulaShowsItsTypedFormAndReplacesIt)
{
    Build({{"1", "2"}, {"3", "4"}, {"", ""}});
    SelectCells(2, 1, 3, 2);
    dialogs->QueueModalScript([](DialogDriver& d) {
        EXPECT_TRUE(d.Type(kCalcenzaFormulaTextWidgetID, "=A1+B2"));
        EXPECT_TRUE(d.PressOK());
    });
    ASSERT_TRUE(Perform(kCalcenzaInsertFormulaActionID));
    ASSERT_EQ(fx->CellText(2, 1), "5 ");

    SelectInCell(2, 1, 0, 0);
    EXPECT_EQ(Title(kCalcenzaInsertFormulaActionID), "Edit Formula...");
    int32 start = -2, end = -2;
    bool isNew = true;
    dialogs->QueueModalScript([&](DialogDriver& d) {
        EXPECT_EQ(d.Text(kCalcenzaFormulaTextWidgetID), "=A1+B2");
        InterfacePtr<ICalcenzaFormulaUIData> data(d.GetDialog()->GetDialogPanel(),
                                                  PMIID(IID_ICALCENZAFORMULAUIDATA));
        start = data->GetTextStart();
        end = data->GetTextEnd();
        isNew = data->GetIsNew();
        EXPECT_TRUE(d.Type(kCalcenzaFormulaTextWidgetID, "=B1*A2"));
        EXPECT_TRUE(d.PressOK());
    });
    ASSERT_TRUE(Perform(kCalcenzaInsertFormulaActionID));
    EXPECT_EQ(start, CellRange(2, 1).first);
    EXPECT_EQ(end, start);
    EXPECT_FALSE(isNew);
    EXPECT_EQ(fx->CellText(2, 1), "6 ");
}

// The same formula can be edited with the cell selected, with a caret after the one-character
// result or after the space that follows it, or with that space selected. Each case replaces the
// formula: 2*3=6, 3+4=7, A1=1 and B1=2. The stored formula must match the typed text converted at
// row 2, column 1.
TEST_F(CalcenzaUIMenuActionTest, FormulaCellsAreEditedFromACellSelectionOrBesideTheResult)
{
    Build({{"1", "2"}, {"3", "4"}, {"", ""}});
    SelectCells(2, 1, 3, 2);
    dialogs->QueueModalScript([](DialogDriver& d) {
        EXPECT_TRUE(d.Type(kCalcenzaFormulaTextWidgetID, "=A1+B2"));
        EXPECT_TRUE(d.PressOK());
    });
    ASSERT_TRUE(Perform(kCalcenzaInsertFormulaActionID));
    ASSERT_EQ(fx->CellText(2, 1), "5 ");

    struct Case
    {
        const char* what;
        std::function<void()> select;
        const char* typed;
        const char* result;
    } cases[] = {
        {"the formula cell selected", [&] { SelectCells(2, 1, 3, 2); }, "=B1*A2", "6 "},
        {"a caret after the result", [&] { SelectInCell(2, 1, 1, 1); }, "=A2+B2", "7 "},
        {"a caret after the space", [&] { SelectInCell(2, 1, 2, 2); }, "=A1", "1 "},
        {"the space selected", [&] { SelectInCell(2, 1, 1, 2); }, "=B1", "2 "},
    };
    for (const Case& c : cases) {
        // Each case starts from the formula left by the case before.
        c.select();
        EXPECT_TRUE(IsEnabled(kCalcenzaInsertFormulaActionID)) << c.what;
        EXPECT_EQ(Title(kCalcenzaInsertFormulaActionID), "Edit Formula...") << c.what;
        std::string shown;
        dialogs->QueueModalScript([&](DialogDriver& d) {
            shown = d.Text(kCalcenzaFormulaTextWidgetID);
            EXPECT_TRUE(d.Type(kCalcenzaFormulaTextWidgetID, c.typed));
            EXPECT_TRUE(d.PressOK());
        });
        const std::string before = fx->CellText(2, 1);
        ASSERT_TRUE(Perform(kCalcenzaInsertFormulaActionID));
        EXPECT_FALSE(shown.empty()) << c.what << ": the dialog shows the cell's formula";
        EXPECT_EQ(fx->CellText(2, 1), c.result) << c.what << " (was \"" << before << "\")";
        K2Vector<WideString> list;
        const auto range = CellRange(2, 1);
        ASSERT_EQ(utils->GetFormulaList(fx->Table(), range.first, 1, list), kSuccess) << c.what;
        WideString stored;
        // Converts the typed text at the cell's address for comparison with the stored list.
        ASSERT_EQ(utils->ToStoredForm(fx->Table(), GridAddress(2, 1), WideString(c.typed), stored), kSuccess);
        EXPECT_EQ(list[0].GetUTF8String(), stored.GetUTF8String()) << c.what;
        // One formula run over the result, the space after it without one.
        EXPECT_FALSE(utils->RangeHasFormulas(fx->Table(), range.first + 1, range.first + 1)) << c.what;
    }

}

// Cancelling or leaving the dialog unanswered inserts nothing. Both runs are counted as modal
// runs, and the second one has no script.
TEST_F(CalcenzaUIMenuActionTest, CancellingTheFormulaDialogInsertsNothing)
{
    Build({{"1"}, {""}});
    SelectCells(1, 0, 2, 1);
    dialogs->QueueModalScript([](DialogDriver& d) {
        EXPECT_TRUE(d.Type(kCalcenzaFormulaTextWidgetID, "=A1*7"));
        EXPECT_TRUE(d.PressCancel());
    });
    ASSERT_TRUE(Perform(kCalcenzaInsertFormulaActionID));
    EXPECT_EQ(fx->CellText(1, 0), "");
    // A dialog nobody answers is cancelled too.
    ASSERT_TRUE(Perform(kCalcenzaInsertFormulaActionID));
    EXPECT_EQ(dialogs->CountModalRuns(), 2);
    EXPECT_EQ(fx->CellText(1, 0), "");
}

// Both cells get the default formula, which sums the single cell above. The first character of
// each number is then replaced by "5". Update with one formula cell selected recomputes only that
// cell, and update all recomputes the rest.
TEST_F(CalcenzaUIMenuActionTest, UpdateAndUpdateAllRecomputeFormulas)
{
    Build({{"1", "2"}, {"", ""}});
    for (int32 col : {0, 1}) {
        SelectCells(1, col, 2, col + 1);
        dialogs->QueueModalScript([](DialogDriver& d) { EXPECT_TRUE(d.PressOK()); });
        ASSERT_TRUE(Perform(kCalcenzaInsertFormulaActionID));
    }
    ASSERT_EQ(fx->CellText(1, 0), "1 ");
    ASSERT_EQ(fx->CellText(1, 1), "2 ");

    // Change both numbers, then update the first formula only.
    for (int32 col : {0, 1}) {
        InterfacePtr<ITextModel> text = fx->Text();
        const auto range = CellRange(0, col);
        // Replaces one character at the cell's first index, turning "1" and "2" into "5".
        ASSERT_EQ(text->Replace(range.first, 1, WideString("5")), kSuccess);
    }
    SelectCells(1, 0, 2, 1);
    ASSERT_TRUE(Perform(kCalcenzaUpdateFormulaActionID));
    EXPECT_EQ(fx->CellText(1, 0), "5 ");
    // This formula is not recomputed until update all runs.
    EXPECT_EQ(fx->CellText(1, 1), "2 ");

    ASSERT_TRUE(Perform(kCalcenzaUpdateAllFormulasActionID));
    EXPECT_EQ(fx->CellText(1, 1), "5 ");
}

} // namespace
