/*
 * Tests the table sort run through ProcessSortingCmd. Each case first stores session options with
 * StoreOptions and then sorts an area, a body, a column range or a selected cell block. The cases
 * cover: key order and ties, numeric versus text keys, case sensitivity, number reading per cell
 * locale, empty cells, a single undo step, merged cells, scopes, keeping header and footer row
 * kinds, and areas that leave the table unchanged. kFruit gives a table with one header row and
 * one footer row, so body-only sorts can be checked.
 */
#include "CalcenzaSortTestSupport.h"

#include "ITableModel.h"

#include <set>

namespace {

// Header "Name", four body rows and footer "Total". "Apple" and "apple" differ only in case, and
// Qty mixes "1,000" with plain numbers, so tie-breaks and number reading show in the order.
const Grid kFruit = {
    {"Name", "Qty", "Note"},
    {"pear", "10", "b"},
    {"Apple", "9", "a"},
    {"apple", "1,000", "c"},
    {"banana", "999", "d"},
    {"Total", "", "t"},
};

std::unique_ptr<testkit::TableFixture> FruitTable()
{
    return testkit::TableFixtureBuilder(kFruit).HeaderRows(1).FooterRows(1).Build();
}

class CalcenzaSortEngineTest : public CalcenzaSortTest
{
protected:
    /// Stores the options and sorts an area of the fixture's table; returns the table's cells afterwards.
    Grid SortArea(const testkit::TableFixture& fx, const Options& o, const GridArea& area)
    {
        // EXPECT rather than ASSERT, so a failing store or sort is reported and the grid is still
        // returned for comparison.
        EXPECT_EQ(StoreOptions(o), kSuccess);
        EXPECT_EQ(fSort->ProcessSortingCmd(fx.Table(), area), kSuccess);
        return fx.Grid();
    }
    Grid SortBody(const testkit::TableFixture& fx, const Options& o)
    {
        // The model's body area leaves out the header and footer rows, which therefore stay first
        // and last.
        return SortArea(fx, o, fx.Model()->GetBodyArea());
    }
};

TEST_F(CalcenzaSortEngineTest, BodyRowsFollowTheKeys)
{
    struct Case
    {
        const char* what;
        Options options;
        std::vector<std::string> names;
    };
    // A Key is {column from 1, type (1 numeric), order (0 ascending)}.
    auto keys = [](std::vector<Key> k, bool16 caseSensitive = kFalse) {
        Options o;
        o.keys = k;
        o.caseSensitive = caseSensitive;
        return o;
    };
    // For example, "an unused first key" skips column 0 and sorts Qty numerically: 9, 10, 999,
    // 1,000 gives Apple, pear, banana, apple. "Beyond the last column" ties every row, so Note
    // descending (d, c, b, a) decides.
    const Case cases[] = {
        {"text ascending, ties to the next key", keys({{1, 0, 0}, {3, 0, 1}}), {"apple", "Apple", "banana", "pear"}},
        {"any non-zero order descends", keys({{1, 0, 2}, {3, 0, 0}}), {"pear", "banana", "Apple", "apple"}},
        {"an unused first key is skipped", keys({{0, 0, 0}, {2, 1, 0}}), {"Apple", "pear", "banana", "apple"}},
        {"numeric descending", keys({{2, 1, 1}}), {"apple", "banana", "pear", "Apple"}},
        {"a numeric key compares text without collation by number", keys({{2, 0, 0}}),
         {"apple", "pear", "Apple", "banana"}},
        {"case-insensitive keeps case apart only by the next key", keys({{1, 0, 0}, {3, 0, 0}}),
         {"Apple", "apple", "banana", "pear"}},
        {"case-sensitive lets the collator tell case apart", keys({{1, 0, 0}, {3, 0, 0}}, kTrue),
         {"apple", "Apple", "banana", "pear"}},
        {"a key beyond the last column compares equal", keys({{9, 0, 0}, {3, 0, 1}}),
         {"banana", "apple", "pear", "Apple"}},
    };
    for (const Case& c : cases) {
        auto fx = FruitTable();
        const Grid sorted = SortBody(*fx, c.options);
        std::vector<std::string> expected = {"Name"};
        expected.insert(expected.end(), c.names.begin(), c.names.end());
        expected.push_back("Total");
        EXPECT_EQ(Column(sorted, 0), expected) << c.what;
        // Every row moved whole.
        for (const auto& row : sorted) {
            for (const auto& original : kFruit) {
                if (original[0] == row[0]) {
                    EXPECT_EQ(row, original) << c.what;
                }
            }
        }
    }
}

TEST_F(CalcenzaSortEngineTest, NumericKeysCompareNormalisedTextWithNumericCollation)
{
    auto fx = testkit::TableFixtureBuilder({{"10"}, {"1.5"}, {"9"}, {"1.25"}, {"$2"}, {"n/a"}, {""}}).Build();
    Options o;
    o.keys = {{1, 1, 0}};
    // "n/a" and "" normalise to empty; the digits after the point compare as one number.
    const std::vector<std::string> sorted = Column(SortBody(*fx, o), 0);
    ASSERT_EQ(sorted.size(), 7u);
    EXPECT_EQ(std::multiset<std::string>(sorted.begin(), sorted.begin() + 2), (std::multiset<std::string>{"n/a", ""}));
    EXPECT_EQ(std::vector<std::string>(sorted.begin() + 2, sorted.end()),
              (std::vector<std::string>{"1.5", "1.25", "$2", "9", "10"}));
}

TEST_F(CalcenzaSortEngineTest, NumberTextsAreReadWithTheirCellsLocale)
{
    // ASSERT_NE stops the test if no host language maps to the German row.
    const int16 germanRow = RowOf("de", "DE");
    const int16 german = HostLanguageOfRow(germanRow);
    ASSERT_NE(german, 0);
    Options o;
    o.keys = {{1, 1, 0}};
    o.language = germanRow;

    // In German "1.000" is a thousand; in English it reads "1.000".
    auto de = testkit::TableFixtureBuilder({{"1.000"}, {"999"}, {"2,5"}}).Language(german).Build();
    EXPECT_EQ(Column(SortBody(*de, o), 0), (std::vector<std::string>{"2,5", "999", "1.000"}));
    auto en = testkit::TableFixtureBuilder({{"1.000"}, {"999"}, {"2,5"}}).Build();
    EXPECT_EQ(Column(SortBody(*en, o), 0), (std::vector<std::string>{"1.000", "2,5", "999"}));
}

TEST_F(CalcenzaSortEngineTest, EmptyCellsComeFirstInAnAscendingTextKey)
{
    auto fx = testkit::TableFixtureBuilder({{"b"}, {""}, {"a"}}).Build();
    Options o;
    o.keys = {{1, 0, 0}};
    EXPECT_EQ(Column(SortBody(*fx, o), 0), (std::vector<std::string>{"", "a", "b"}));

    // Texts outside the system script keep every character while they are compared.
    auto cyrillic = testkit::TableFixtureBuilder({{"\xD0\xB2"}, {"\xD0\x90"}, {"\xD0\xB1"}}).Build();
    // The language row is switched to Russian for the second table only, and the three texts keep
    // their listed order.
    o.language = RowOf("ru", "RU");
    EXPECT_EQ(Column(SortBody(*cyrillic, o), 0), (std::vector<std::string>{"\xD0\x90", "\xD0\xB1", "\xD0\xB2"}));
}

// A sort adds exactly one undo step and keeps all six rows. Undo restores kFruit, and Redo gives
// back the same sorted grid.
TEST_F(CalcenzaSortEngineTest, SortIsOneUndoableStep)
{
    auto fx = FruitTable();
    IDataBase* db = fx->DataBase();
    const int32 steps = CmdUtils::CountUndoSteps(db);
    Options o;
    o.keys = {{1, 0, 0}, {3, 0, 0}};
    const Grid sorted = SortBody(*fx, o);
    EXPECT_EQ(CmdUtils::CountUndoSteps(db), steps + 1);
    EXPECT_EQ(U8(CmdUtils::GetUndoName(db)), "SortTableCmd");
    EXPECT_EQ(fx->Model()->GetTotalRows().count, 6);

    ASSERT_EQ(CmdUtils::Undo(db), kSuccess);
    EXPECT_EQ(fx->Grid(), kFruit);
    ASSERT_EQ(CmdUtils::Redo(db), kSuccess);
    EXPECT_EQ(fx->Grid(), sorted);
}

TEST_F(CalcenzaSortEngineTest, CellsMergedAcrossColumnsKeepTheirMergeInTheirNewRow)
{
    auto fx = testkit::TableFixtureBuilder({{"c", "3", "x"}, {"a", "wide", ""}, {"b", "2", "y"}})
                  .Merge(GridArea(1, 1, 2, 3))
                  .Build();
    Options o;
    o.keys = {{1, 0, 0}};
    // Row "a" carries its column merge from row 1 to row 0, and the rows it left end up with
    // single cells.
    EXPECT_EQ(SortBody(*fx, o), (Grid{{"a", "wide", ""}, {"b", "2", "y"}, {"c", "3", "x"}}));
    InterfacePtr<ITableModel> model = fx->Model();
    EXPECT_EQ(model->GetCellSpan(GridAddress(0, 1)), GridSpan(1, 2));
    EXPECT_EQ(model->GetCellSpan(GridAddress(1, 1)), GridSpan(1, 1));
    EXPECT_EQ(model->GetCellSpan(GridAddress(2, 2)), GridSpan(1, 1));

    // A key column under a cell merged from its left reads as empty.
    Options byThird;
    byThird.keys = {{3, 0, 1}};
    EXPECT_EQ(Column(SortBody(*fx, byThird), 0), (std::vector<std::string>{"b", "c", "a"}));
}

TEST_F(CalcenzaSortEngineTest, SelectedColumnsReorderByKeysThatStayInPlace)
{
    const Grid grid = {{"H1", "H2", "H3"}, {"r1", "one", "3"}, {"r2", "two", "1"}, {"r3", "three", "2"}};
    auto fx = testkit::TableFixtureBuilder(grid).HeaderRows(1).Build();
    Options o;
    o.keys = {{3, 1, 0}};
    // Scope 1 moves only column index 1 of rows 1 to 3. Keys 3, 1, 2 in column 3, sorted
    // ascending, reorder it to two, three, one while column 3 stays 3, 1, 2.
    o.scope = 1;
    // Column 2 (index 1) over all body rows, keyed by column 3 which itself stays.
    EXPECT_EQ(SortArea(*fx, o, GridArea(1, 1, 4, 2)),
              (Grid{{"H1", "H2", "H3"}, {"r1", "two", "3"}, {"r2", "three", "1"}, {"r3", "one", "2"}}));

    // Selected cells: only the area's rows and columns move.
    auto cells = testkit::TableFixtureBuilder(grid).HeaderRows(1).Build();
    // Scope 2 moves only the area's cells. Descending text keeps "two" before "three" in rows 2 to
    // 3. Over rows 1 to 3, columns 0 to 1 become r2, r3, r1, and column 2 stays.
    o.scope = 2;
    o.keys = {{2, 0, 1}};
    EXPECT_EQ(SortArea(*cells, o, GridArea(2, 0, 4, 2)),
              (Grid{{"H1", "H2", "H3"}, {"r1", "one", "3"}, {"r2", "two", "1"}, {"r3", "three", "2"}}));
    EXPECT_EQ(SortArea(*cells, o, GridArea(1, 0, 4, 2)),
              (Grid{{"H1", "H2", "H3"}, {"r2", "two", "3"}, {"r3", "three", "1"}, {"r1", "one", "2"}}));
}

// Selected cells may include the header or footer row. Their text moves, but the header, footer
// and total row counts stay 1, 1 and 6.
TEST_F(CalcenzaSortEngineTest, RowsKeepTheirKindWhenSelectedCellsReachHeaderOrFooter)
{
    Options o;
    o.scope = 2;
    o.keys = {{1, 0, 1}, {3, 0, 1}};
    struct Case
    {
        const char* what;
        GridArea area;
        std::vector<std::string> first, second;
    } cases[] = {
        {"every row, the first column", GridArea(0, 0, 6, 1),
         {"Total", "pear", "Name", "banana", "apple", "Apple"}, {"Qty", "10", "9", "1,000", "999", ""}},
        {"header and two body rows", GridArea(0, 0, 3, 2),
         {"pear", "Name", "Apple", "apple", "banana", "Total"}, {"10", "Qty", "9", "1,000", "999", ""}},
        {"two body rows and the footer", GridArea(3, 0, 6, 2),
         {"Name", "pear", "Apple", "Total", "banana", "apple"}, {"Qty", "10", "9", "", "999", "1,000"}},
        {"the footer and the row above it", GridArea(4, 0, 6, 3),
         {"Name", "pear", "Apple", "apple", "Total", "banana"}, {"Qty", "10", "9", "1,000", "", "999"}},
    };
    for (const Case& c : cases) {
        auto fx = FruitTable();
        const Grid sorted = SortArea(*fx, o, c.area);
        EXPECT_EQ(Column(sorted, 0), c.first) << c.what;
        EXPECT_EQ(Column(sorted, 1), c.second) << c.what;
        InterfacePtr<ITableModel> model = fx->Model();
        EXPECT_EQ(model->GetHeaderRows().count, 1) << c.what;
        EXPECT_EQ(model->GetFooterRows().count, 1) << c.what;
        EXPECT_EQ(model->GetTotalRows().count, 6) << c.what;
        // One undo takes the whole sort back.
        ASSERT_EQ(CmdUtils::Undo(fx->DataBase()), kSuccess) << c.what;
        EXPECT_EQ(fx->Grid(), kFruit) << c.what;
        EXPECT_EQ(model->GetHeaderRows().count, 1) << c.what;
    }
}

// Each case leaves the grid equal to kFruit and keeps six rows, whether it has no key, an unset,
// empty, one-row or zero-width area, or one that reaches past the table or starts at a negative
// row.
TEST_F(CalcenzaSortEngineTest, NothingChangesWithoutKeysRowsOrAnAreaInTheTable)
{
    Options byName;
    byName.keys = {{1, 0, 1}};
    struct Case
    {
        const char* what;
        Options options;
        GridArea area;
    } cases[] = {
        {"no key", Options(), GridArea(1, 0, 5, 3)},
        {"area never set", byName, GridArea()},
        {"empty area", byName, GridArea(2, 0, 2, 3)},
        {"no columns", byName, GridArea(1, 1, 5, 1)},
        {"one row", byName, GridArea(2, 0, 3, 3)},
        {"rows beyond the table", byName, GridArea(3, 0, 9, 3)},
        {"columns beyond the table", byName, GridArea(1, 0, 5, 7)},
        {"negative rows", byName, GridArea(-2, 0, 3, 3)},
    };
    for (const Case& c : cases) {
        auto fx = FruitTable();
        EXPECT_EQ(SortArea(*fx, c.options, c.area), kFruit) << c.what;
        EXPECT_EQ(fx->Model()->GetTotalRows().count, 6) << c.what;
    }
}

} // namespace
