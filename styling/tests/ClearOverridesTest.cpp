/*
 * Checks the clear-override commands for a table's rows, its columns and the table itself, and the
 * ClearOverrides routines and callback for rows and cells. Process creates a command from its
 * class, gives it a first-and-count range when it has IRangeData, sets its items and processes it.
 * Values are read back afterwards, and NaN means the override is gone.
 */
#include "AttributeClassIDs.h"
#include "ClearOverrides.h"
#include "CmdUtils.h"
#include "IRangeData.h"
#include "ITableCommands.h"
#include "ITableModel.h"
#include "InterfacePtr.h"
#include "QvStylingID.h"
#include "TableStylingSupport.h"

#include <cmath>

namespace {

using ClearOverridesTest = TableStylingTest;

constexpr uint32 kLeftTint = kCellStrokeLeftTintAttrBoss, kWeight = kCellStrokeLeftWeightAttrBoss,
                 kRowStroke = kRowStrokeWeightFirstAttrBoss;

// The range is set only on commands that have IRangeData. first and count are read as the first
// line and the number of lines, and both default to 0.
ErrorCode Process(uint32 boss, const UIDList& items, int32 first = 0, int32 count = 0)
{
    InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(ClassID(boss)));
    EXPECT_TRUE(cmd);
    if (InterfacePtr<IRangeData> range{cmd, PMIID(IID_IRANGEDATA)})
        range->Set(first, count);
    cmd->SetItemList(items);
    return CmdUtils::ProcessCommand(cmd);
}

TEST_F(ClearOverridesTest, RowAndColumnCommandsClearEachLineOfTheirRange)
{
    auto fx = Plain(0, 6, 0, 6);
    const UIDRef& t = fx->Table();
    InterfacePtr<ITableCommands> cmds(t, PMIID(IID_ITABLECOMMANDS));
    ASSERT_EQ(cmds->ApplyRowAttributes(RowRange(0, 6), Attrs({{kLeftTint, 30}})), kSuccess);
    ASSERT_EQ(cmds->ApplyColumnAttributes(ColRange(0, 6), Attrs({{kLeftTint, 40}})), kSuccess);

    // Rows 2 to 4 lose their tint. A column count of 0 clears no column, and the range (5, 1)
    // clears column 5 alone.
    ASSERT_EQ(Process(kClearRowOverridesCmdBoss, UIDList(t), 2, 3), kSuccess);
    ASSERT_EQ(Process(kClearColumnOverridesCmdBoss, UIDList(t), 1, 0), kSuccess);
    ASSERT_EQ(Process(kClearColumnOverridesCmdBoss, UIDList(t), 5, 1), kSuccess);
    for (int32 i = 0; i < 6; ++i) {
        EXPECT_EQ(std::isnan(RowValue(t, i, kLeftTint)), i >= 2 && i <= 4) << "row " << i;
        EXPECT_EQ(std::isnan(ColumnValue(t, i, kLeftTint)), i == 5) << "column " << i;
    }
    // A range reaching past the table clears the rows inside it and the command still succeeds.
    ASSERT_EQ(Process(kClearRowOverridesCmdBoss, UIDList(t), 5, 3), kSuccess);
    EXPECT_TRUE(std::isnan(RowValue(t, 5, kLeftTint)));
    EXPECT_EQ(RowValue(t, 0, kLeftTint), 30);
    // The clears are undone with their commands.
    ASSERT_EQ(CmdUtils::Undo(fx->DataBase()), kSuccess);
    EXPECT_EQ(RowValue(t, 5, kLeftTint), 30);
}

TEST_F(ClearOverridesTest, CommandsWithoutExactlyOneTableChangeNothingAndSucceed)
{
    auto fx = Plain(0, 2, 0, 2);
    const UIDRef& t = fx->Table();
    InterfacePtr<ITableCommands> cmds(t, PMIID(IID_ITABLECOMMANDS));
    ASSERT_EQ(cmds->ApplyTableAttributes(Attrs({{kRowStroke, 2}})), kSuccess);
    ASSERT_EQ(cmds->ApplyRowAttributes(RowRange(0, 2), Attrs({{kLeftTint, 30}})), kSuccess);
    UIDList two(t);
    two.Append(fx->Story().GetUID());
    // Each of these item lists gives no single table: the database's empty list, two items, and a
    // story alone. Every command still succeeds, and both overrides stay.
    EXPECT_EQ(Process(kClearTableOverridesCmdBoss, UIDList(fx->DataBase())), kSuccess);
    EXPECT_EQ(Process(kClearTableOverridesCmdBoss, two), kSuccess);
    EXPECT_EQ(Process(kClearRowOverridesCmdBoss, two, 0, 2), kSuccess);
    EXPECT_EQ(Process(kClearRowOverridesCmdBoss, UIDList(fx->Story()), 0, 2), kSuccess) << "not a table";
    EXPECT_EQ(TableValue(t, kRowStroke), 2);
    EXPECT_EQ(RowValue(t, 1, kLeftTint), 30);

    // The table clear removes the table's row stroke but leaves the row overrides for the row
    // command.
    ASSERT_EQ(Process(kClearTableOverridesCmdBoss, UIDList(t)), kSuccess);
    EXPECT_TRUE(std::isnan(TableValue(t, kRowStroke)));
    EXPECT_EQ(RowValue(t, 1, kLeftTint), 30);
}

TEST_F(ClearOverridesTest, RoutinesProcessTheCommandsAndCellsAreClearedOnlyWithinTheArea)
{
    auto fx = Plain(0, 4, 0, 4);
    const UIDRef& t = fx->Table();
    InterfacePtr<ITableModel> model = fx->Model();
    InterfacePtr<ITableCommands> cmds(t, PMIID(IID_ITABLECOMMANDS));
    // The merged cell covers rows 2 and 3 of columns 2 and 3. It starts inside the area cleared
    // below and reaches past it.
    ASSERT_EQ(model->MergeCells(GridArea(2, 2, 4, 4)), kSuccess);
    SetCell(t, GridArea(0, 0, 4, 4), Attrs({{kWeight, 3}}));
    ASSERT_EQ(cmds->ApplyRowAttributes(RowRange(0, 4), Attrs({{kLeftTint, 30}})), kSuccess);

    // Clears two rows, starting at row 1.
    ClearOverrides::ClearRowOverrides(model, 1, 2);
    EXPECT_EQ(RowValue(t, 0, kLeftTint), 30);
    EXPECT_TRUE(std::isnan(RowValue(t, 1, kLeftTint)));
    EXPECT_TRUE(std::isnan(RowValue(t, 2, kLeftTint)));

    ClearOverrides::ClearCellOverridesInArea(cmds, GridArea(1, 1, 3, 3));
    EXPECT_EQ(CellValue(t, 0, 0, kWeight), 3);
    EXPECT_EQ(CellValue(t, 1, 0, kWeight), 3) << "left of the area";
    EXPECT_TRUE(std::isnan(CellValue(t, 1, 1, kWeight)));
    EXPECT_TRUE(std::isnan(CellValue(t, 2, 1, kWeight)));
    EXPECT_TRUE(std::isnan(CellValue(t, 2, 2, kWeight))) << "the merged cell reaching into the area";
    EXPECT_EQ(CellValue(t, 1, 3, kWeight), 3);

    // The callback is handed a cell outside its area. It returns 1 whether it gets no attributes
    // or some, and the cell keeps its weight of 3.
    ClearCellOverridesCallback callback(cmds, GridArea(0, 0, 1, 1));
    EXPECT_EQ(callback(GridArea(3, 0, 4, 1), nullptr), 1);
    const AttributeBossList own = Attrs({{kWeight, 1}});
    EXPECT_EQ(callback(GridArea(3, 0, 4, 1), &own), 1) << "outside the area: goes on, clears nothing";
    EXPECT_EQ(CellValue(t, 3, 0, kWeight), 3);
}

} // namespace
