/*
 * Tests the formula dialog that the insert-formula action opens on the empty second cell of the
 * last row of a three-row table. Each test queues a modal script on the dialog driver before
 * calling Perform, and the script runs while the dialog is open, ending it with OK or Cancel. The
 * cases cover where a chosen function goes relative to the remembered caret range, which formulas
 * and formats are refused while the dialog stays open, how the format and formula are stored, and
 * what the boxes show for a formula that cannot be shown.
 */
#include "CalcenzaUITestSupport.h"

#include "ICalcenzaSuite.h"

namespace {

/// A table whose last cell takes a new formula through the dialog.
class CalcenzaFormulaDialogTest : public CalcenzaUITest
{
protected:
    // Every test starts with the same table and with one cell selected: row 2, column 1, which is
    // still empty.
    void SetUp() override
    {
        CalcenzaUITest::SetUp();
        // The first row is a header row, which is why a reference to A1 is refused with the
        // header-cells alert below.
        Build({{"Head", "x"}, {"1", "2"}, {"", ""}}, 1);
        // The end row and column are exclusive, so this selects the single cell at row 2, column
        // 1.
        SelectCells(2, 1, 3, 2);
    }
    /// The index of a function in the function list.
    int32 FunctionIndex(const DialogDriver& d, const std::string& name) const
    {
        // The match is exact and case-sensitive; -1 means the name is not listed, and each caller
        // asserts against that before choosing.
        const auto entries = d.Entries(kCalcenzaFormulaFunctionListWidgetID);
        const auto it = std::find(entries.begin(), entries.end(), name);
        return it == entries.end() ? -1 : static_cast<int32>(it - entries.begin());
    }
};

// Choosing a function inserts its name with "()" over the remembered range and puts the caret
// between the parentheses. For example, with the caret at 4 in "=A2+", ABS gives "=A2+ABS()" and a
// caret of 4 + 4 = 8; replacing 1..6 in "=A2+B2" gives "=ROUND()" and a caret of 1 + 6 = 7. The
// last case shows that an end past the text acts like the text's end.
TEST_F(CalcenzaFormulaDialogTest, ChosenFunctionsGoToTheRememberedCaretRange)
{
    const struct {
        std::string text;
        int32 start, end;
        std::string function;
        std::string result;
        int32 caret;
    } cases[] = {
        {"=A2", 0, 0, "SUM", "=A2SUM()", 7},      // a caret before "=" inserts at the end
        {"=A2+", 4, 4, "ABS", "=A2+ABS()", 8},    // at the end, between the parentheses
        {"=A2+B2", 1, 6, "ROUND", "=ROUND()", 7}, // a selection is replaced
        {"=A2+B2", 1, 99, "ROUND", "=ROUND()", 7},
    };
    for (const auto& c : cases) {
        // The script takes the case by reference, which works because Perform runs it before the
        // loop moves on.
        dialogs->QueueModalScript([&](DialogDriver& d) {
            // Each dialog opens with no function chosen in the list.
            EXPECT_EQ(d.Selected(kCalcenzaFormulaFunctionListWidgetID), -1);
            EXPECT_TRUE(d.Type(kCalcenzaFormulaTextWidgetID, c.text));
            EXPECT_TRUE(d.Select(kCalcenzaFormulaTextWidgetID, c.start, c.end));
            // This is the range that the function list inserts into, kept on the dialog's panel.
            InterfacePtr<IStartEndData> remembered(d.GetDialog()->GetDialogPanel(), PMIID(IID_ISTARTENDDATA));
            // The remembered end may lie beyond the text (the box keeps its own ends within it).
            if (c.end > static_cast<int32>(c.text.size())) {
                // Focus leaves the text box before the range is overwritten, and the focus check
                // later shows that choosing a function puts focus back in the text box.
                EXPECT_TRUE(d.SetFocus(kCalcenzaFormulaFormatWidgetID));
                remembered->Set(c.start, c.end);
            }
            const int32 index = FunctionIndex(d, c.function);
            ASSERT_GE(index, 0);
            EXPECT_TRUE(d.Choose(kCalcenzaFormulaFunctionListWidgetID, index));
            EXPECT_EQ(d.Text(kCalcenzaFormulaTextWidgetID), c.result);
            EXPECT_EQ(d.Selection(kCalcenzaFormulaTextWidgetID), std::make_pair(c.caret, c.caret));
            EXPECT_EQ(remembered->GetStart(), c.caret);
            EXPECT_EQ(d.Focus(), kCalcenzaFormulaTextWidgetID);
            // Choosing a function also fills the example text.
            EXPECT_FALSE(d.Text(kCalcenzaFormulaExampleWidgetID).empty());
            // Cancelling keeps the cell empty, which is checked once all cases have run.
            EXPECT_TRUE(d.PressCancel());
        });
        ASSERT_TRUE(Perform(kCalcenzaInsertFormulaActionID));
    }
    EXPECT_EQ(fx->CellText(2, 1), "");
}

// Pressing OK with a bad formula or format must fail and show exactly one alert, while the dialog
// stays open with the formula box focused and unchanged. The third case shows that a formula error
// is reported alone even when the format is bad too.
TEST_F(CalcenzaFormulaDialogTest, RejectedFormulasAndFormatsKeepTheDialogOpen)
{
    const struct {
        std::string formula;
        std::string format;
        const char* alert;
    } cases[] = {
        {"=A1+1", "", "0xe7180kS_Message_FormulaError_HeaderCells"},
        {"=A2+*", "", "0xe7180kS_Message_FormulaError"},
        {"=A2+*", "no such format", "0xe7180kS_Message_FormulaError"},
        {"=A2+1", "no such format", "0xe7180kS_Message_FormatError"},
    };
    for (const auto& c : cases) {
        // Clears the alerts recorded so far, so each case compares only its own.
        CAlert::ClearRecord();
        dialogs->QueueModalScript([&](DialogDriver& d) {
            EXPECT_TRUE(d.Type(kCalcenzaFormulaTextWidgetID, c.formula));
            if (!c.format.empty()) {
                EXPECT_TRUE(d.Type(kCalcenzaFormulaFormatWidgetID, c.format));
            }
            EXPECT_FALSE(d.PressOK());
            EXPECT_TRUE(d.IsOpen());
            EXPECT_EQ(d.Focus(), kCalcenzaFormulaTextWidgetID);
            EXPECT_EQ(d.Text(kCalcenzaFormulaTextWidgetID), c.formula);
            EXPECT_TRUE(d.PressCancel());
        });
        ASSERT_TRUE(Perform(kCalcenzaInsertFormulaActionID));
        // Only the translated text of the key is recorded, so the key is translated here for the
        // comparison.
        EXPECT_EQ(Alerts(), (std::vector<std::string>{Translated(c.alert)})) << c.formula << " " << c.format;
    }
    EXPECT_EQ(fx->CellText(2, 1), "");
}

// Confirming with the format left as shown stores the key "FormatNone" rather than its displayed
// name. The formula is stored relative to its cell: from row 2, column 1, A2 lies one row up and
// one column left, and B2 lies one row up in the same column, giving GRID[-1,-1] and GRID[-1,0].
TEST_F(CalcenzaFormulaDialogTest, TheNoFormatNameIsStoredAsItsKeyAndSamplesAsTyped)
{
    std::string shownFormat;
    dialogs->QueueModalScript([&](DialogDriver& d) {
        shownFormat = d.Text(kCalcenzaFormulaFormatWidgetID);
        // The format list offers 36 entries.
        EXPECT_EQ(d.Entries(kCalcenzaFormulaFormatWidgetID).size(), 36u);
        EXPECT_TRUE(d.Type(kCalcenzaFormulaTextWidgetID, "=A2+B2"));
        EXPECT_TRUE(d.PressOK());
    });
    ASSERT_TRUE(Perform(kCalcenzaInsertFormulaActionID));
    PMString none;
    // The display name of format 0 is what the dialog showed, and it is compared with the stored
    // key below.
    utils->GetFormatName(none, 0, kTrue);
    EXPECT_EQ(shownFormat, none.GetUTF8String());
    WideString formula, format;
    int32 start = 0, length = 0;
    // The lookup starts at the first text index of the cell and returns the stored formula and
    // format.
    ASSERT_TRUE(utils->FindFormulaAt(fx->Table(), CellRange(2, 1).first, formula, format, start, length));
    EXPECT_EQ(format.GetUTF8String(), "FormatNone");
    EXPECT_EQ(formula.GetUTF8String(), "=GRID[-1,-1]+GRID[-1,0]");

    // Editing shows the stored format; a typed sample is stored exactly as typed.
    SelectInCell(2, 1, 0, 0);
    dialogs->QueueModalScript([&](DialogDriver& d) {
        // Editing turns the stored key back into its display name.
        EXPECT_EQ(d.Text(kCalcenzaFormulaFormatWidgetID), none.GetUTF8String());
        EXPECT_TRUE(d.Type(kCalcenzaFormulaFormatWidgetID, "1,234.00"));
        EXPECT_TRUE(d.PressOK());
    });
    ASSERT_TRUE(Perform(kCalcenzaInsertFormulaActionID));
    ASSERT_TRUE(utils->FindFormulaAt(fx->Table(), CellRange(2, 1).first, formula, format, start, length));
    EXPECT_EQ(format.GetUTF8String(), "1,234.00");
}

} // namespace

namespace {

// A formula that cannot be read back, set on a one-character run through the suite, still makes
// the action an edit. The dialog then shows only "=" in the formula box, but it shows the stored
// format as it is.
TEST_F(CalcenzaFormulaDialogTest, AFormulaThatCannotBeShownLeavesTheBoxAsTheDialogDefinesIt)
{
    // A formula attribute put on the cell's text without any check, as a script may do.
    ASSERT_EQ(fx->Text()->Insert(CellRange(2, 1).first, WideString("7")), kSuccess);
    SelectInCell(2, 1, 0, 1);
    InterfacePtr<ISelectionUtils> selectionUtils(UtilsBoss::QueryUtils<ISelectionUtils>());
    InterfacePtr<ICalcenzaSuite> suite(selectionUtils->QuerySuite<ICalcenzaSuite>());
    ASSERT_TRUE(suite);
    K2Vector<WideString> formula;
    // Its reference has no closing bracket.
    formula.push_back(WideString("=1+GRID[-1,"));
    formula.push_back(WideString("#,##0.00"));
    ASSERT_EQ(suite->SetFormula(formula), kSuccess);

    SelectInCell(2, 1, 0, 0);
    // A caret at offset 0 of the cell is enough for the action to find the formula and offer
    // editing.
    ASSERT_EQ(Title(kCalcenzaInsertFormulaActionID), "Edit Formula...");
    dialogs->QueueModalScript([](DialogDriver& d) {
        EXPECT_EQ(d.Text(kCalcenzaFormulaTextWidgetID), "=");
        EXPECT_EQ(d.Text(kCalcenzaFormulaFormatWidgetID), "#,##0.00");
        EXPECT_TRUE(d.PressCancel());
    });
    ASSERT_TRUE(Perform(kCalcenzaInsertFormulaActionID));
    // The dialog opened once, and no alert stopped it.
    EXPECT_EQ(dialogs->CountModalRuns(), 1);
}

} // namespace
