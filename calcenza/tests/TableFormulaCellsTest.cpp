/*
 * Checks that the formula cell walker and the formula language end on a table whose cells report a
 * span of 0 or -1, instead of stepping by that span forever. OddSpanTable is a fixed 50 by 50 body
 * with no header or footer rows. It gives every cell the same span, numbers grid IDs from 1 in row
 * order, and refuses merges. The test walks its whole area, expands SUM(ABOVE) from the
 * bottom-left cell and proposes a formula for the bottom-right cell.
 */
#include "CalcenzaTestSupport.h"

#include "FormulaLanguage.h"
#include "TableFormulaCells.h"

namespace {

/// A table model that reports every cell with the same span, below 1; it has no text.
class OddSpanTable : public ITableModel
{
public:
    // The span reported for every cell; the test uses only 0 and -1.
    explicit OddSpanTable(int32 span) : fSpan(span) {}

    // Answers only for ITableModel and returns itself; reference counting does nothing because
    // each instance lives on the test's stack.
    IPMUnknown* QueryInterface(PMIID iid) const override
    {
        return iid == PMIID(IID_ITABLEMODEL) ? const_cast<OddSpanTable*>(this) : nullptr;
    }
    void AddRef() const override {}
    void Release() const override {}

    RowRange GetHeaderRows() const override { return RowRange(0, 0); }
    RowRange GetBodyRows() const override { return RowRange(0, 50); }
    // The footer starts at row 50 with no rows, so the whole table is body.
    RowRange GetFooterRows() const override { return RowRange(50, 0); }
    RowRange GetTotalRows() const override { return RowRange(0, 50); }
    ColRange GetTotalCols() const override { return ColRange(0, 50); }
    GridArea GetHeaderArea() const override { return GridArea(0, 0, 0, 50); }
    GridArea GetBodyArea() const override { return GridArea(0, 0, 50, 50); }
    GridArea GetFooterArea() const override { return GridArea(50, 0, 50, 50); }
    GridArea GetTotalArea() const override { return GridArea(0, 0, 50, 50); }
    bool16 IsValidGridAddress(const GridAddress& at) const override { return GetTotalArea().Contains(at); }
    GridAddress GetCellAnchor(const GridAddress& at) const override { return at; }
    GridSpan GetCellSpan(const GridAddress&) const override { return GridSpan(fSpan, fSpan); }
    GridArea GetCellArea(const GridAddress& at) const override { return GridArea(at, GridSpan(fSpan, fSpan)); }
    // IDs are row * 50 + col + 1, and GetGridAddress inverts this: cell (1,2) gets ID 53, and 52 /
    // 50 and 52 % 50 give back (1,2).
    GridID GetGridID(const GridAddress& at) const override { return GridID(at.row * 50 + at.col + 1); }
    GridAddress GetGridAddress(GridID id) const override
    {
        return GridAddress((id.Get() - 1) / 50, (id.Get() - 1) % 50);
    }
    bool16 CanMergeCells(const GridArea&) const override { return kFalse; }
    ErrorCode MergeCells(const GridArea&) override { return kFailure; }
    ErrorCode UnmergeCell(const GridAddress&) override { return kFailure; }

private:
    int32 fSpan;
};

TEST_F(CalcenzaTest, CellSpansBelowOneEndTheWalk)
{
    FormulaCatalogue catalogue;
    for (int32 span : {0, -1}) {
        OddSpanTable table(span);
        const TableFormulaCells cells(&table);
        K2Vector<GridAddress> anchors;
        cells.GetCellAnchors(GridArea(0, 0, 50, 50), anchors);
        // A 50 by 50 area has 2500 cells, so at most 2500 anchors, one per cell, are allowed; a
        // walk that does not advance would never return.
        EXPECT_LE(anchors.size(), 2500u) << span;

        WideString out;
        // ABOVE from (49,0) must succeed and expand to nothing, and the proposal must also be
        // empty, when no cell span can be stepped over.
        EXPECT_EQ(FormulaLanguage::ExpandKeywordArgument(catalogue, cells, GridAddress(49, 0), W("SUM"), W("ABOVE"),
                                                         out),
                  kSuccess);
        EXPECT_EQ(U8(out), "");
        WideString proposal;
        FormulaLanguage::ProposeFormula(catalogue, cells, GridAddress(49, 49), proposal);
        EXPECT_EQ(U8(proposal), "");
    }
}

} // namespace
