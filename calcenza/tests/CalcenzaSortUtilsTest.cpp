/*
 * Tests the sort helpers directly. It checks what text a cell yields, including merged,
 * out-of-range and null-model cases. It checks when a table or an area may be sorted, given cells
 * merged across rows or columns. It also checks that ProcessSortingCmd returns kSuccess both for a
 * real table and for UIDRef::gNull.
 */
#include "CalcenzaSortTestSupport.h"

#include "ITableModel.h"

namespace {

// Cell text is the cell's range without its closing character, so an embedded "\r" survives.
// CharCount counts characters, not bytes.
TEST_F(CalcenzaSortTest, CellTextIsTheCellsRangeWithoutItsClosingCharacter)
{
    auto fx = testkit::TableFixtureBuilder({{"Total", "", "a\rb"}, {"\xF0\x9F\x98\x80x", "w", ""}})
                  .HeaderRows(1)
                  .Merge(GridArea(1, 1, 2, 3))
                  .Build();
    InterfacePtr<ITableModel> model = fx->Model();
    struct Case
    {
        GridAddress at;
        const char* text;
        int32 characters;
    } cases[] = {
        {GridAddress(0, 0), "Total", 5},
        {GridAddress(0, 1), "", 0},
        {GridAddress(0, 2), "a\rb", 3},
        {GridAddress(1, 0), "\xF0\x9F\x98\x80x", 2}, // a surrogate pair is one character
        {GridAddress(1, 2), "w", 1},                 // inside a merged cell: the cell's text
        {GridAddress(2, 0), "", 0},                  // outside the table
        {GridAddress(-1, 0), "", 0},
    };
    for (const Case& c : cases) {
        const WideString text = fSort->GetCellText(model, c.at);
        EXPECT_EQ(U8(text), c.text) << c.at.row << "," << c.at.col;
        EXPECT_EQ(text.CharCount(), c.characters) << c.at.row << "," << c.at.col;
    }
    // A null model gives empty text.
    EXPECT_TRUE(fSort->GetCellText(nullptr, GridAddress(0, 0)).IsEmpty());
}

// Only a cell merged across body rows blocks sorting; merges across columns or header rows do not.
TEST_F(CalcenzaSortTest, TablesWithCellsSpanningBodyRowsCannotBeSorted)
{
    struct Case
    {
        const char* what;
        Grid grid;
        int32 headerRows;
        GridArea merge;
        bool sortable;
    } cases[] = {
        {"single cells", {{"h", "h"}, {"a", "b"}, {"c", "d"}}, 1, GridArea(), true},
        {"a cell over two body rows", {{"h", "h"}, {"a", "b"}, {"", "d"}}, 1, GridArea(1, 0, 3, 1), false},
        {"a cell over two columns", {{"h", "h"}, {"a", ""}, {"c", "d"}}, 1, GridArea(1, 0, 2, 2), true},
        {"a cell over two header rows", {{"h", "h"}, {"", "i"}, {"c", "d"}}, 2, GridArea(0, 0, 2, 1), true},
    };
    for (const Case& c : cases) {
        testkit::TableFixtureBuilder builder(c.grid);
        builder.HeaderRows(c.headerRows);
        if (!c.merge.IsEmpty())
            builder.Merge(c.merge);
        auto fx = builder.Build();
        EXPECT_EQ(fSort->IsTableSortable(fx->Table()), c.sortable ? kTrue : kFalse) << c.what;
    }
    // A null table is never sortable.
    EXPECT_FALSE(fSort->IsTableSortable(UIDRef::gNull));
}

TEST_F(CalcenzaSortTest, AreasMustNotCutCellsMergedAcrossColumns)
{
    // Columns 2 and 3 (indexes 1 and 2) of the second row are one cell.
    auto fx = testkit::TableFixtureBuilder({{"a", "b", "c", "d"}, {"e", "wide", "", "h"}, {"i", "j", "k", "l"}})
                  .Merge(GridArea(1, 1, 2, 3))
                  .Build();
    struct Case
    {
        GridArea area;
        bool sortable;
    } cases[] = {
        {GridArea(0, 2, 3, 4), false}, // its left edge cuts the merged cell
        {GridArea(0, 0, 3, 2), false}, // its right edge cuts it
        {GridArea(0, 1, 3, 3), true},  // the whole merged cell
        {GridArea(0, 0, 3, 4), true},
        {GridArea(2, 2, 3, 3), true},  // rows without the merged cell
        {GridArea(1, 1, 1, 1), true},  // empty
        {GridArea(), true},            // never set
        {GridArea(2, 0, 9, 4), false}, // runs out of the table
    };
    for (const Case& c : cases)
        EXPECT_EQ(fSort->IsAreaSortable(fx->Table(), c.area), c.sortable ? kTrue : kFalse)
            << c.area.topRow << "," << c.area.leftCol << "," << c.area.bottomRow << "," << c.area.rightCol;
    // A null table is not sortable even for a valid area.
    EXPECT_FALSE(fSort->IsAreaSortable(UIDRef::gNull, GridArea(0, 0, 1, 1)));
}

TEST_F(CalcenzaSortTest, ProcessingPassesOnTheCommandsResult)
{
    auto fx = testkit::TableFixtureBuilder({{"b"}, {"a"}}).Build();
    Options o;
    o.keys = {{1, 0, 0}};
    ASSERT_EQ(StoreOptions(o), kSuccess);
    EXPECT_EQ(fSort->ProcessSortingCmd(fx->Table(), GridArea(0, 0, 2, 1)), kSuccess);
    EXPECT_EQ(Column(fx->Grid(), 0), (std::vector<std::string>{"a", "b"}));
    // No table: the command does nothing and reports nothing.
    EXPECT_EQ(fSort->ProcessSortingCmd(UIDRef::gNull, GridArea(0, 0, 2, 1)), kSuccess);
}

} // namespace
