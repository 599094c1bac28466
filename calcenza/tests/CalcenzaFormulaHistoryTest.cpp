// What the undo history keeps of formulas inserted one by one through the insert command, as tables grow.
#include "FormulaTestSupport.h"

#include "AttributeBossList.h"
#include "HeapBytes.h"
#include "TextStory.h"

#include <memory>

namespace {

/// Tables of numbers with, beside each, a formula that reads it; every few rows the formula cell is left
/// empty for the insert command.
class FormulaHistoryTest : public FormulaTest
{
protected:
    static constexpr int32 kInserts = 100;
    static constexpr const char* kFormula = "=GRID[0,-1]";

    static std::string Number(int32 row) { return std::to_string(row % 97) + ".5"; }
    /// The rows whose formula cell the inserts fill: kInserts of them, spread over the table.
    static bool IsInsertRow(int32 row, int32 formulas) { return row % (formulas / kInserts + 1) == 0; }

    /// A table of the given number of formulas, set directly (no step), and kInserts empty formula cells.
    std::unique_ptr<testkit::TableFixture> Table(int32 formulas)
    {
        const int32 rows = formulas + kInserts;
        Grid grid(static_cast<size_t>(rows), std::vector<std::string>(2));
        for (int32 r = 0; r < rows; ++r) {
            grid[r][0] = Number(r);
            grid[r][1] = IsInsertRow(r, formulas) ? "" : Number(r) + " ";
        }
        auto fx = testkit::TableFixtureBuilder(grid).Build();
        InterfacePtr<ICalcenzaFormulaData> attr(static_cast<ICalcenzaFormulaData*>(
            CreateObject(ClassID(kCalcenzaFormulaTextAttrBoss), PMIID(IID_ICALCENZAFORMULADATA))));
        attr->SetStoredFormula(W(kFormula));
        attr->SetFormulaFormat(W("FormatNone"));
        AttributeBossList attrs;
        attrs.ApplyAttribute(attr.get());
        InterfacePtr<ITextModel> text = fx->Text();
        TextStory* story = dynamic_cast<TextStory*>(text.get());
        for (int32 r = 0; r < rows; ++r)
            if (!IsInsertRow(r, formulas))
                story->ApplyAttributes(ClassID(kCharAttrStrandBoss), CellRange(fx->Table(), r, 1).first,
                                       static_cast<int32>(Number(r).size()), attrs);
        CmdUtils::ClearHistory(fx->DataBase());
        return fx;
    }

    /// The bytes the history keeps per step after kInserts formulas are inserted one by one into a table of
    /// the given number of formulas: what clearing the history frees.
    size_t HistoryBytesPerInsert(int32 formulas)
    {
        auto fx = Table(formulas);
        IDataBase* db = fx->DataBase();
        int32 last = -1;
        for (int32 r = 0; r < formulas + kInserts; ++r)
            if (IsInsertRow(r, formulas)) {
                EXPECT_EQ(InsertFormula(*fx, r, 1, kFormula), kSuccess);
                last = r;
            }
        EXPECT_EQ(CmdUtils::CountUndoSteps(db), kInserts);
        // The steps are real: the last one goes and comes back.
        EXPECT_EQ(CmdUtils::Undo(db), kSuccess);
        EXPECT_EQ(fx->CellText(last, 1), "");
        EXPECT_EQ(CmdUtils::Redo(db), kSuccess);
        EXPECT_EQ(fx->CellText(last, 1), Number(last) + " ");
        EXPECT_EQ(AttributeAt(*fx, CellRange(fx->Table(), last, 1).first), std::string(kFormula) + "|FormatNone");
        const size_t held = testkit::HeapBytesInUse();
        CmdUtils::ClearHistory(db);
        const size_t kept = testkit::HeapBytesInUse();
        return held > kept ? (held - kept) / kInserts : 0;
    }
};

TEST_F(FormulaHistoryTest, AnInsertStepKeepsWhatItChangedHoweverManyFormulasTheTableHolds)
{
    // A step keeps the few kilobytes it changed: a table ten times as large costs it at most a tenth more.
    const size_t small = HistoryBytesPerInsert(1000);
    const size_t large = HistoryBytesPerInsert(10000);
    EXPECT_GT(small, 0u);
    EXPECT_LE(large, small * 11 / 10) << "bytes per step: " << small << " at 1,000 formulas, " << large
                                      << " at 10,000";
}

} // namespace
