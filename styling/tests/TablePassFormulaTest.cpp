// The table pass over a target whose cells carry the table-formula plug-in's formulas: both plug-ins are
// loaded through the host's loader.
#include "CmdUtils.h"
#include "Host.h"
#include "ICalcenzaFormulaUtils.h"
#include "ISession.h"
#include "InterfacePtr.h"
#include "TablePassFixture.h"
#include "TableUtils.h"

namespace {

class TablePassFormulaTest : public TablePassTest
{
protected:
    void SetUp() override
    {
        TablePassTest::SetUp();
        std::string error;
        ASSERT_TRUE(Host::LoadPlugIn(CALCENZA_MODULE, error)) << error;
        fFormulas.reset(UtilsBoss::QueryUtils<ICalcenzaFormulaUtils>());
        ASSERT_TRUE(fFormulas);
    }
    void TearDown() override
    {
        fFormulas.reset();
        TablePassTest::TearDown();
    }
    InterfacePtr<ICalcenzaFormulaUtils> fFormulas;
};

// Four body rows over two columns, with no header or footer, so the pass lays the source pattern H
// A B F onto rows 0 to 3: row 3 should take "PF" and row 1 "PA".
TEST_F(TablePassFormulaTest, CellTextKeepsItsFormulaRunsWhileItsParagraphsTakeTheSourceStyles)
{
    UIDRef target;
    MakeTableFrame(0, 4, 0, 2, &target);
    // A sum in the last row over the column above.
    for (int32 r = 0; r < 3; ++r)
        ASSERT_EQ(TableUtils::SetCellText(target, GridAddress(r, 0), WideString::FromUTF8(std::to_string(r + 1))), kSuccess);
    // Row 3 holds "6", the value of 1 + 2 + 3 from the rows above, as a one-character text that
    // the formula run is laid on.
    ASSERT_EQ(TableUtils::SetCellText(target, GridAddress(3, 0), WideString::FromUTF8("6")), kSuccess);
    int32 start = 0, end = 0;
    TableUtils::GetCellTextRange(target, GridAddress(3, 0), &start, &end);
    // A length of 1 covers just the character "6" at the start of the cell's text.
    ASSERT_EQ(fFormulas->ApplyFormulaAttribute(target, start, 1, WideString::FromUTF8("SUM(ABOVE)"), WideString()),
              kSuccess);
    WideString formula, format;
    int32 runStart = 0, runLength = 0;
    // Finding the formula before the pass shows that the apply worked, so a miss after the pass
    // can only come from the pass.
    ASSERT_TRUE(fFormulas->FindFormulaAt(target, start, formula, format, runStart, runLength));
    // The cell's own paragraph style is kept so that the check after the undo has something to
    // compare against.
    const std::string ownStyle = CellParaStyle(target, 3, 0);
    // With the history cleared, the pass is the only step that the undo below can take back.
    CmdUtils::ClearHistory(fDb);

    ASSERT_EQ(Pass(UIDList(target), AllTableCodes()), kSuccess);
    EXPECT_EQ(CellParaStyle(target, 3, 0), "PF");
    EXPECT_EQ(CellParaStyle(target, 1, 0), "PA");
    formula = WideString();
    // The text range is read again rather than reused, so the check holds even if the pass moves
    // where the cell's text starts in the story.
    TableUtils::GetCellTextRange(target, GridAddress(3, 0), &start, &end);
    ASSERT_TRUE(fFormulas->FindFormulaAt(target, start, formula, format, runStart, runLength));
    EXPECT_EQ(formula.GetUTF8String(), "SUM(ABOVE)");
    EXPECT_EQ(runStart, start);
    EXPECT_EQ(runLength, 1);
    TableUtils::GetCellTextRange(target, GridAddress(2, 0), &start, &end);
    EXPECT_FALSE(fFormulas->RangeHasFormulas(target, start, end)) << "no formula run spread to other cells";

    // One undo takes back the paragraph styling while the formula run is still found at the start
    // of the cell.
    ASSERT_EQ(CmdUtils::Undo(fDb), kSuccess);
    TableUtils::GetCellTextRange(target, GridAddress(3, 0), &start, &end);
    EXPECT_TRUE(fFormulas->FindFormulaAt(target, start, formula, format, runStart, runLength));
    EXPECT_EQ(CellParaStyle(target, 3, 0), ownStyle);
}

} // namespace
