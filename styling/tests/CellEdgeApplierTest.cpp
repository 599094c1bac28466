/*
 * Checks that CellEdgeApplier copies the strokes set on a cell area onto the facing edges of the
 * cells beside it. Each test builds a fixture table with Plain, sets cell attributes with SetCell
 * and reads them back with CellValue, where NaN means no value is set. ApplyEdges works on a
 * GridArea, and HasNeighbour reports on the area of the last ApplyEdges call. MappedStrokes is the
 * side-swapping step tested on its own. The cases show that GridArea takes the top row and left
 * column, then an exclusive bottom row and right column.
 */
#include "AttributeClassIDs.h"
#include "CellEdgeApplier.h"
#include "ITableAttrModifier.h"
#include "ITableModel.h"
#include "InterfacePtr.h"
#include "TableStylingSupport.h"

#include <cmath>

namespace {

using CellEdgeApplierTest = TableStylingTest;

// Weight and the second setting of each side.
constexpr uint32 kLeftWeight = kCellStrokeLeftWeightAttrBoss, kRightWeight = kCellStrokeRightWeightAttrBoss,
                 kTopWeight = kCellStrokeTopWeightAttrBoss, kBottomWeight = kCellStrokeBottomWeightAttrBoss;
// Only the right, top and bottom second settings get names; the left one is checked further down
// through its raw class.
constexpr uint32 kRightSecond = kCellStrokeRightTypeAttrBoss, kTopSecond = kCellStrokeTopTypeAttrBoss,
                 kBottomSecond = kCellStrokeBottomTypeAttrBoss;

TEST_F(CellEdgeApplierTest, StrokesGoToTheFacingEdgesOfTheFourNeighbours)
{
    auto fx = Plain(1, 3, 1, 3);
    // This is the single cell at row 2, column 1. The table has one header row, three body rows,
    // one footer row and three columns, so all four neighbours lie in the body.
    SetCell(fx->Table(), GridArea(2, 1, 3, 2),
            Attrs({{kTopWeight, 3}, {kTopSecond, 7}, {kBottomWeight, 4}, {kLeftWeight, 5}, {kRightWeight, 6}}));
    InterfacePtr<ITableModel> model = fx->Model();
    CellEdgeApplier applier(model);
    EXPECT_EQ(applier.ApplyEdges(GridArea(2, 1, 3, 2)), 0);
    const UIDRef& t = fx->Table();
    EXPECT_EQ(CellValue(t, 1, 1, kBottomWeight), 3);
    EXPECT_EQ(CellValue(t, 1, 1, kBottomSecond), 7) << "paired by position, not by number";
    EXPECT_EQ(CellValue(t, 3, 1, kTopWeight), 4);
    EXPECT_EQ(CellValue(t, 2, 0, kRightWeight), 5);
    EXPECT_EQ(CellValue(t, 2, 2, kLeftWeight), 6);
    EXPECT_TRUE(std::isnan(CellValue(t, 1, 1, kTopWeight))) << "only the facing edge";
    EXPECT_TRUE(std::isnan(CellValue(t, 1, 0, kBottomWeight))) << "no diagonal neighbour";
    InterfacePtr<ITableAttrModifier> modifier(t, PMIID(IID_ITABLEATTRMODIFIER));
    EXPECT_FALSE(modifier->IsBatchUpdate()) << "the switch is off again";
}

TEST_F(CellEdgeApplierTest, NeighboursStayWithinTheirSectionAndTheTable)
{
    auto fx = Plain(1, 3, 1, 3);
    InterfacePtr<ITableModel> model = fx->Model();
    CellEdgeApplier applier(model);
    struct Case
    {
        GridArea area;
        bool left, right, top, bottom;
    };
    // Each case lists the neighbours HasNeighbour reports after ApplyEdges on that area. Row 0 is
    // the header and row 4 the footer, so a body cell in row 1 has no top neighbour and one in row
    // 3 has no bottom neighbour. The first and last columns lack a left or right neighbour.
    const Case cases[] = {
        {GridArea(1, 0, 2, 1), false, true, false, true}, // first body row, first column
        {GridArea(0, 1, 1, 2), true, true, false, false}, // the one header row
        {GridArea(3, 2, 4, 3), true, false, true, false}, // last body row, last column
        {GridArea(4, 0, 5, 3), false, false, false, false}, // the footer row, all columns
        {GridArea(2, 1, 3, 2), true, true, true, true},
    };
    for (const Case& c : cases) {
        applier.ApplyEdges(c.area);
        EXPECT_EQ(applier.HasNeighbour(CellEdgeApplier::kLeft), c.left) << c.area.topRow << "," << c.area.leftCol;
        EXPECT_EQ(applier.HasNeighbour(CellEdgeApplier::kRight), c.right) << c.area.topRow << "," << c.area.leftCol;
        EXPECT_EQ(applier.HasNeighbour(CellEdgeApplier::kTop), c.top) << c.area.topRow << "," << c.area.leftCol;
        EXPECT_EQ(applier.HasNeighbour(CellEdgeApplier::kBottom), c.bottom) << c.area.topRow << "," << c.area.leftCol;
    }
    // The header row's bottom stroke does not reach the first body row.
    SetCell(fx->Table(), GridArea(0, 1, 1, 2), Attrs({{kBottomWeight, 9}}));
    applier.ApplyEdges(GridArea(0, 1, 1, 2));
    EXPECT_TRUE(std::isnan(CellValue(fx->Table(), 1, 1, kTopWeight)));
}

TEST_F(CellEdgeApplierTest, AMergedCellIsClippedToTheAreaAndWalkedPastInOneStep)
{
    // This table has four body rows, three columns and no header or footer. The merge joins rows 0
    // to 2 of column 1 into one cell.
    auto fx = Plain(0, 4, 0, 3);
    InterfacePtr<ITableModel> model = fx->Model();
    ASSERT_EQ(model->MergeCells(GridArea(0, 1, 3, 2)), kSuccess);
    SetCell(fx->Table(), GridArea(0, 1, 1, 2), Attrs({{kLeftWeight, 2}, {kTopWeight, 8}}));
    CellEdgeApplier applier(model);
    applier.ApplyEdges(GridArea(0, 1, 1, 2));
    // The left weight of 2 reaches only the right edge of cell (0,0). The top weight of 8 has
    // nowhere to go, because row 0 has no row above it.
    EXPECT_EQ(CellValue(fx->Table(), 0, 0, kRightWeight), 2);
    EXPECT_TRUE(std::isnan(CellValue(fx->Table(), 1, 0, kRightWeight))) << "clipped to the one-row area";
    EXPECT_TRUE(std::isnan(CellValue(fx->Table(), 0, 2, kLeftWeight))) << "no right stroke to copy";
}

TEST_F(CellEdgeApplierTest, MappedStrokesKeepOnlyTheSideAndTurnItAround)
{
    auto fx = Plain(0, 1, 0, 1);
    InterfacePtr<ITableModel> model = fx->Model();
    CellEdgeApplier applier(model);
    const AttributeBossList cell = Attrs({{kTopWeight, 3}, {kRightSecond, 1}, {kColumnWidthAttrBoss, 50}});
    // The cell has a top stroke, a right second setting and a column width. None of these belongs
    // to the left side, so the left list comes back empty.
    const AttributeBossList left = applier.MappedStrokes(cell, CellEdgeApplier::kLeft);
    EXPECT_TRUE(left.IsEmpty());
    const AttributeBossList right = applier.MappedStrokes(cell, CellEdgeApplier::kRight);
    ASSERT_EQ(right.CountBosses(), 1);
    // The one right-side setting comes back under a left-side class. The loop below compares each
    // side with side ^ 1, which flips the lowest bit, so side 0 meets 1 and side 2 meets 3.
    EXPECT_EQ(right.GetClassN(0).Get(), 0xB649u) << "the left side's second setting";
    // Every position pairs with a class of the other side.
    for (int32 side = 0; side < CellEdgeApplier::kSides; ++side)
        for (int32 p = 0; p < CellEdgeApplier::kStrokeSettings; ++p)
            EXPECT_NE(CellEdgeApplier::kEdgeClasses[side][p], CellEdgeApplier::kEdgeClasses[side ^ 1][p]);
}

} // namespace
