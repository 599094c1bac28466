/*
 * Tests the table model itself: grid areas, sections, merged cells, the cell iterator, and grid
 * IDs across row inserts and deletes. It also covers the copy-cells command, undo of a command
 * sequence, save and reopen, and the builder's refusal of bad grids. Make builds a five-row,
 * three-column table whose footer is one cell across all columns, with a table language and a
 * different one for cell (2,1). Walk collects what the cell iterator yields over an area. Most
 * checks read cell text through the fixture's Grid and CellText.
 */
#include "CmdUtils.h"
#include "DocumentUtils.h"
#include "ICopyCellsCmdData.h"
#include "ITableCellThread.h"
#include "ITableCommands.h"
#include "ITableText.h"
#include "ITableTextContainer.h"
#include "ITextThreadHierarchy.h"
#include "ITextThreadOwner.h"
#include "InterfacePtr.h"
#include "PersistUtils.h"
#include "TableFixture.h"
#include "TableUtils.h"
#include "TextUtils.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using Grid = std::vector<std::vector<std::string>>;

class TablesTest : public ::testing::Test
{
protected:
    testkit::ScopedHost host;

    /// Header "H1 H2 H3", body rows a/b/c, footer "F"; the footer spans all columns.
    std::unique_ptr<testkit::TableFixture> Make()
    {
        return testkit::TableFixtureBuilder({{"H1", "H2", "H3"},
                                             {"a1", "a2", "a3"},
                                             {"b1", "b2", "b3"},
                                             {"c1", "c2", "c3"},
                                             {"F", "", ""}})
            .HeaderRows(1)
            .FooterRows(1)
            .Merge(GridArea(4, 0, 5, 3))
            .Language(0x0409)
            .CellLanguage(GridAddress(2, 1), 0x0407)
            .Build();
    }

    // Collects the addresses the iterator yields from begin to end of the area, in the iterator's
    // order.
    static std::vector<GridAddress> Walk(ITableModel* model, const GridArea& area)
    {
        std::vector<GridAddress> out;
        for (CellIterator it = model->begin(area); it != model->end(area); ++it)
            out.push_back(*it);
        return out;
    }
};

TEST(GridArea, IntersectionKeepsTheSharedCells)
{
    struct Case
    {
        GridArea a, b, both;
        bool empty;
    };
    // Intersection takes the larger top and left and the smaller bottom and right. In the first
    // case, rows max(0,1)=1 to min(3,5)=3 and columns max(0,1)=1 to min(3,2)=2 give (1,1,3,2).
    // When an end falls at or before its start, as in (5,5,2,2), the area is empty.
    const Case cases[] = {
        {GridArea(0, 0, 3, 3), GridArea(1, 1, 5, 2), GridArea(1, 1, 3, 2), false},
        {GridArea(2, 0, 4, 3), GridArea(0, 1, 3, 9), GridArea(2, 1, 3, 3), false},
        {GridArea(0, 0, 2, 2), GridArea(2, 0, 4, 2), GridArea(2, 0, 2, 2), true}, // touching rows share no cell
        {GridArea(0, 0, 2, 2), GridArea(5, 5, 6, 6), GridArea(5, 5, 2, 2), true},
        {GridArea(0, 0, 2, 2), GridArea(), GridArea(0, 0, kBadCoord, kBadCoord), true},
    };
    // Each case is checked both ways round, and emptiness must agree with Intersects.
    for (const Case& c : cases) {
        EXPECT_EQ(c.a & c.b, c.both);
        EXPECT_EQ(c.b & c.a, c.both);
        EXPECT_EQ((c.a & c.b).IsEmpty(), c.empty);
        EXPECT_EQ((c.a & c.b).IsEmpty(), !c.a.Intersects(c.b));
    }
    GridArea area(0, 0, 3, 3);
    // &= changes the area in place, with the same result as &.
    area &= GridArea(1, 1, 5, 5);
    EXPECT_EQ(area, GridArea(1, 1, 3, 3));
}

TEST_F(TablesTest, BuilderMakesSectionsCellsAndThreads)
{
    auto fx = Make();
    InterfacePtr<ITableModel> model = fx->Model();
    EXPECT_EQ(model->GetHeaderRows(), RowRange(0, 1));
    EXPECT_EQ(model->GetBodyRows(), RowRange(1, 3));
    EXPECT_EQ(model->GetFooterRows(), RowRange(4, 1));
    EXPECT_EQ(model->GetBodyArea(), GridArea(1, 0, 4, 3));
    EXPECT_EQ(fx->Grid(), (Grid{{"H1", "H2", "H3"}, {"a1", "a2", "a3"}, {"b1", "b2", "b3"}, {"c1", "c2", "c3"}, {"F", "", ""}}));
    // The footer is one cell from column 0 to 2, so any of its addresses gives anchor (4,0) and a
    // span of one row by three columns; an address outside the grid gets span (0,0).
    EXPECT_EQ(model->GetCellAnchor(GridAddress(4, 2)), GridAddress(4, 0));
    EXPECT_EQ(model->GetCellSpan(GridAddress(4, 1)), GridSpan(1, 3));
    EXPECT_EQ(model->GetCellSpan(GridAddress(9, 9)), GridSpan(0, 0));

    // Cell texts are threads of the story: the cell's text and one end marker, in cell order, before the
    // story's own text, which ends with the story's CR.
    InterfacePtr<ITextModel> text = fx->Text();
    InterfacePtr<ITableText> tableText(fx->Table(), PMIID(IID_ITABLETEXT));
    int32 start = 0, length = 0;
    // Cell (1,1) holds "a2" plus its end marker, length 3. It starts at 12 because the four cells
    // before it, H1, H2, H3 and a1, take three characters each.
    ASSERT_TRUE(tableText->GetCellTextRange(fx->Table().GetUID(), model->GetGridID(GridAddress(1, 1)), &start, &length));
    EXPECT_EQ(length, 3);
    EXPECT_EQ(start, 3 * 4);
    EXPECT_EQ(text->GetChar(start + 2), kTextChar_EndOfCell);
    // Twelve two-character cells with markers make 36, the merged footer adds "F" and a marker,
    // and the story's CR brings the total to 39.
    EXPECT_EQ(text->TotalLength(), 12 * 3 + 2 + 1);
    EXPECT_EQ(text->GetChar(text->TotalLength() - 1), kTextChar_CR);
    GridAddress cell;
    ASSERT_TRUE(tableText->GetCellOfTextIndex(start + 1, &cell));
    EXPECT_EQ(cell, GridAddress(1, 1));
    // The story's final CR belongs to no cell.
    EXPECT_FALSE(tableText->GetCellOfTextIndex(text->TotalLength() - 1, &cell));

    // The thread holding the cell's text carries the cell's grid address and its table.
    InterfacePtr<ITextThread> thread(text->QueryThreadAt(start));
    InterfacePtr<ITableCellThread> cellThread(thread, PMIID(IID_ITABLECELLTHREAD));
    ASSERT_TRUE(cellThread);
    EXPECT_EQ(cellThread->GetGridAddress(), GridAddress(1, 1));
    EXPECT_EQ(cellThread->GetTableRef(), fx->Table());

    InterfacePtr<ITextThreadHierarchy> owners(text, PMIID(IID_ITEXTTHREADHIERARCHY));
    // The story's next owner is the table, and the table has none.
    EXPECT_EQ(owners->GetNextOwner(fx->Story().GetUID()), fx->Table().GetUID());
    EXPECT_EQ(owners->GetNextOwner(fx->Table().GetUID()), kInvalidUID);
    InterfacePtr<ITextThreadOwner> owner(fx->DataBase(), fx->Table().GetUID(), PMIID(IID_ITEXTTHREADOWNER));
    InterfacePtr<ITableModel> viaOwner(owner, PMIID(IID_ITABLEMODEL));
    EXPECT_TRUE(viaOwner);
    InterfacePtr<ITableTextContainer> container(fx->Table(), PMIID(IID_ITABLETEXTCONTAINER));
    EXPECT_EQ(container->GetTextModelRef(), fx->Story());

    // start still points at (1,1), which has the table's language; (2,1) has its own.
    int16 lang = 0;
    ASSERT_TRUE(TextUtils::GetLanguage(text, start, &lang));
    EXPECT_EQ(lang, 0x0409);
    TableUtils::GetCellTextRange(fx->Table(), GridAddress(2, 1), &start, nullptr);
    ASSERT_TRUE(TextUtils::GetLanguage(text, start, &lang));
    EXPECT_EQ(lang, 0x0407);
}

TEST_F(TablesTest, CellIteratorGivesEachCellOnceAtItsAnchor)
{
    // Cells (0,1), (0,2), (1,1) and (1,2) form one merged cell anchored at (0,1).
    auto fx = testkit::TableFixtureBuilder({{"a", "b", "", "c"}, {"d", "", "", "e"}, {"f", "g", "h", "i"}})
                  .Merge(GridArea(0, 1, 2, 3))
                  .Build();
    InterfacePtr<ITableModel> model = fx->Model();
    // Of twelve addresses, the three covered by the anchor are skipped, leaving nine in row order.
    EXPECT_EQ(Walk(model, model->GetTotalArea()),
              (std::vector<GridAddress>{{0, 0}, {0, 1}, {0, 3}, {1, 0}, {1, 3}, {2, 0}, {2, 1}, {2, 2}, {2, 3}}));
    // An area that starts inside the merged cell still gives it, at its anchor, once.
    EXPECT_EQ(Walk(model, GridArea(1, 2, 3, 4)), (std::vector<GridAddress>{{0, 1}, {1, 3}, {2, 2}, {2, 3}}));
    // An area with equal top and bottom has no rows and yields nothing, as does a default area.
    EXPECT_TRUE(Walk(model, GridArea(1, 1, 1, 3)).empty());
    EXPECT_TRUE(Walk(model, GridArea()).empty());
}

TEST_F(TablesTest, GridIDsStayWithCellsAcrossRowInsertAndDelete)
{
    auto fx = Make();
    InterfacePtr<ITableModel> model = fx->Model();
    InterfacePtr<ITableCommands> commands(fx->Table(), PMIID(IID_ITABLECOMMANDS));
    // The grid ID is taken before rows move and is used to find the cell again.
    const GridID b2 = model->GetGridID(GridAddress(2, 1));

    // Two rows after row 1 become rows 2 and 3, so b2 moves from row 2 to row 4 and the body grows
    // to five rows.
    ASSERT_EQ(commands->InsertRows(RowRange(1, 2), Tables::eAfter, 0.0, 0), kSuccess);
    EXPECT_EQ(model->GetBodyRows(), RowRange(1, 5));
    EXPECT_EQ(model->GetGridAddress(b2), GridAddress(4, 1));
    EXPECT_EQ(fx->CellText(4, 1), "b2");
    EXPECT_EQ(fx->CellText(2, 1), "");
    EXPECT_GT(commands->GetRowHeight(2), 0.0);

    // Deleting rows 0 to 2 takes the header row, the a row and the first new row; the header is
    // left with no rows, and b2 is at row 1.
    ASSERT_EQ(commands->DeleteRows(RowRange(0, 3)), kSuccess);
    EXPECT_EQ(model->GetHeaderRows(), RowRange(0, 0));
    EXPECT_EQ(model->GetGridAddress(b2), GridAddress(1, 1));
    EXPECT_EQ(fx->Grid(), (Grid{{"", "", ""}, {"b1", "b2", "b3"}, {"c1", "c2", "c3"}, {"F", "", ""}}));
    // Four rows remain, so deleting all of them, deleting rows 3 and 4, or inserting at row 7 are
    // all refused.
    EXPECT_EQ(commands->DeleteRows(RowRange(0, 4)), kTableAreaError) << "not every row";
    EXPECT_EQ(commands->DeleteRows(RowRange(3, 2)), kTableAreaError);
    EXPECT_EQ(commands->InsertRows(RowRange(7, 1), Tables::eBefore, 0.0, 0), kTableAreaError);
}

TEST_F(TablesTest, MergingKeepsTextAndRowSpansGrowWithInsertedRows)
{
    auto fx = Make();
    InterfacePtr<ITableModel> model = fx->Model();
    EXPECT_FALSE(model->CanMergeCells(GridArea(3, 0, 5, 1))) << "body and footer";
    EXPECT_FALSE(model->CanMergeCells(GridArea(4, 0, 5, 2))) << "cuts the footer cell";
    // Rows 1 and 2 of column 0 merge, and the second cell's text follows the first after a CR in
    // the anchor.
    ASSERT_EQ(model->MergeCells(GridArea(1, 0, 3, 1)), kSuccess);
    EXPECT_EQ(fx->CellText(1, 0), "a1\rb1");
    // Asked from the covered address (2,0), the span still reports two rows by one column.
    EXPECT_EQ(model->GetCellSpan(GridAddress(2, 0)), GridSpan(2, 1));

    InterfacePtr<ITableCommands> commands(fx->Table(), PMIID(IID_ITABLECOMMANDS));
    // A row inserted after row 1 falls between the merged cell's rows, so that cell grows to three
    // rows while the other columns get a new single cell in row 2.
    ASSERT_EQ(commands->InsertRows(RowRange(1, 1), Tables::eAfter, 0.0, 0), kSuccess);
    EXPECT_EQ(model->GetCellSpan(GridAddress(1, 0)), GridSpan(3, 1)) << "the insertion is inside the merged cell";
    EXPECT_EQ(model->GetCellSpan(GridAddress(2, 1)), GridSpan(1, 1));

    // Unmerging from (3,0), the merged cell's last row, keeps all the text in the anchor and
    // leaves the freed cells empty, giving three single cells in rows 1 to 3.
    ASSERT_EQ(model->UnmergeCell(GridAddress(3, 0)), kSuccess);
    EXPECT_EQ(fx->CellText(1, 0), "a1\rb1");
    EXPECT_EQ(fx->CellText(3, 0), "");
    EXPECT_EQ(Walk(model, GridArea(1, 0, 4, 1)).size(), 3u);
}

TEST_F(TablesTest, CopyCellsCommandCopiesTextWithAttributesAndSpans)
{
    auto fx = testkit::TableFixtureBuilder({{"wide", "", "x"}, {"p", "q", "r"}})
                  .Merge(GridArea(0, 0, 1, 2))
                  .CellLanguage(GridAddress(0, 0), 0x040C)
                  .Build();
    InterfacePtr<ITableModel> model = fx->Model();
    InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(ClassID(kCopyCellsCmdBoss)));
    ASSERT_TRUE(cmd);
    InterfacePtr<ICopyCellsCmdData> data(cmd, PMIID(IID_ICOPYCELLSCMDDATA));
    // Copies row 0, the merged "wide" cell plus "x", onto row 1 starting at column 0, with flags
    // 0x1F.
    data->Set(fx->Table(), GridArea(0, 0, 1, 3), fx->Table(), GridAddress(1, 0), 0x1F);
    ASSERT_EQ(CmdUtils::ProcessCommand(cmd), kSuccess);
    EXPECT_EQ(fx->Grid(), (Grid{{"wide", "", "x"}, {"wide", "", "x"}}));
    // Destination (1,0) takes the source's span of one row by two columns, and its text keeps the
    // source cell's language.
    EXPECT_EQ(model->GetCellSpan(GridAddress(1, 0)), GridSpan(1, 2));
    int32 start = 0;
    TableUtils::GetCellTextRange(fx->Table(), GridAddress(1, 0), &start, nullptr);
    int16 lang = 0;
    ASSERT_TRUE(TextUtils::GetLanguage(fx->Text(), start + 1, &lang));
    EXPECT_EQ(lang, 0x040C);

    // Undo restores row 1's text and splits the copied span again.
    ASSERT_EQ(CmdUtils::Undo(fx->DataBase()), kSuccess);
    EXPECT_EQ(fx->Grid(), (Grid{{"wide", "", "x"}, {"p", "q", "r"}}));
    EXPECT_EQ(model->GetCellSpan(GridAddress(1, 0)), GridSpan(1, 1));

    // Text only, into a cell that stays single; outside the table fails and changes nothing.
    data->Set(fx->Table(), GridArea(0, 2, 1, 3), fx->Table(), GridAddress(1, 1), ICopyCellsCmdData::kCopyText);
    // With kCopyText only "x" goes into (1,1), which stays a single cell.
    ASSERT_EQ(CmdUtils::ProcessCommand(cmd), kSuccess);
    EXPECT_EQ(fx->CellText(1, 1), "x");
    // A two-row source placed at row 1 would need a row 2, which the table lacks; the command
    // fails and (1,1) keeps "x".
    data->Set(fx->Table(), GridArea(0, 0, 2, 3), fx->Table(), GridAddress(1, 0), 0x1F);
    EXPECT_EQ(CmdUtils::ProcessCommand(cmd), kTableAreaError);
    EXPECT_EQ(fx->CellText(1, 1), "x");
}

TEST_F(TablesTest, RowSortInOneCommandSequenceIsUndoneAtOnce)
{
    // The sort's own steps: rows inserted below the area, the rows copied in a new order, the area deleted.
    auto fx = Make();
    InterfacePtr<ITableModel> model = fx->Model();
    InterfacePtr<ITableCommands> commands(fx->Table(), PMIID(IID_ITABLECOMMANDS));
    const Grid before = fx->Grid();
    {
        CmdUtils::SequenceContext seq;
        // Three rows after row 3 become rows 4 to 6, moving the footer to row 7.
        ASSERT_EQ(commands->InsertRows(RowRange(3, 3), Tables::eAfter, 0.0, 0), kSuccess);
        // Copies body rows 3, 1 and 2 (c, a and b) into rows 4, 5 and 6.
        const int32 order[] = {3, 1, 2};
        for (int32 k = 0; k < 3; ++k) {
            InterfacePtr<ICommand> copy(CmdUtils::CreateCommand(ClassID(kCopyCellsCmdBoss)));
            InterfacePtr<ICopyCellsCmdData>(copy, PMIID(IID_ICOPYCELLSCMDDATA))
                ->Set(fx->Table(), GridArea(order[k], 0, order[k] + 1, 3), fx->Table(), GridAddress(4 + k, 0), 0x1F);
            ASSERT_EQ(CmdUtils::ProcessCommand(copy), kSuccess);
        }
        // Removing the old rows 1 to 3 shifts the copies up to rows 1 to 3.
        ASSERT_EQ(commands->DeleteRows(RowRange(1, 3)), kSuccess);
    }
    EXPECT_EQ(fx->Grid(), (Grid{{"H1", "H2", "H3"}, {"c1", "c2", "c3"}, {"a1", "a2", "a3"}, {"b1", "b2", "b3"}, {"F", "", ""}}));
    int32 start = 0;
    TableUtils::GetCellTextRange(fx->Table(), GridAddress(3, 1), &start, nullptr);
    int16 lang = 0;
    ASSERT_TRUE(TextUtils::GetLanguage(fx->Text(), start, &lang));
    EXPECT_EQ(lang, 0x0407) << "b2's language moved with it";

    // The whole sort is one undo step, and undoing it restores the grid and the body range.
    ASSERT_EQ(CmdUtils::CountUndoSteps(fx->DataBase()), 1);
    ASSERT_EQ(CmdUtils::Undo(fx->DataBase()), kSuccess);
    EXPECT_EQ(fx->Grid(), before);
    EXPECT_EQ(model->GetBodyRows(), RowRange(1, 3));
}

TEST_F(TablesTest, TableSurvivesSaveAndReopen)
{
    auto fx = Make();
    const testkit::TempFolder folder("tables");
    const IDFile file(folder.File("table.pmd"));
    ASSERT_EQ(DocumentUtils::SaveDocument(fx->Document(), file), kSuccess);
    InterfacePtr<IDocument> doc(DocumentUtils::OpenDocument(file));
    ASSERT_TRUE(doc);
    // Builds a fixture over the reopened document from the same story and table UIDs.
    testkit::TableFixture again(doc, UIDRef(::GetDataBase(doc), fx->Story().GetUID()),
                                UIDRef(::GetDataBase(doc), fx->Table().GetUID()));
    EXPECT_EQ(again.Grid(), fx->Grid());
    InterfacePtr<ITableModel> model = again.Model();
    EXPECT_EQ(model->GetFooterRows(), RowRange(4, 1));
    // Grid IDs are saved, not regenerated: cell (2,2) keeps its ID.
    EXPECT_EQ(model->GetGridID(GridAddress(2, 2)), fx->Model()->GetGridID(GridAddress(2, 2)));
    EXPECT_EQ(model->GetCellSpan(GridAddress(4, 0)), GridSpan(1, 3));
}

TEST_F(TablesTest, BuilderRejectsBadGrids)
{
    // A ragged grid, two header rows in a one-row table, and a merge over (0,0,1,2) of a one-row
    // grid all throw from Build.
    EXPECT_THROW(testkit::TableFixtureBuilder({{"a", "b"}, {"c"}}).Build(), std::runtime_error);
    EXPECT_THROW(testkit::TableFixtureBuilder(Grid{{"a", "b"}}).HeaderRows(2).Build(), std::runtime_error);
    EXPECT_THROW(testkit::TableFixtureBuilder(Grid{{"a", "b"}}).Merge(GridArea(0, 0, 1, 2)).Build(), std::runtime_error);
    EXPECT_EQ(DocumentUtils::GetOpenDocuments().size(), 0u) << "a failed build leaves no document open";
}

} // namespace
