/*
 * Tests table frames, which tie a table model to the story and its layout, together with row
 * sections, column widths and cell text ranges. Make builds a five-row, three-column table with a
 * header, a footer and one merged cell. FrameOf finds a table's frame through the model's frame
 * UID, and Resize drives the resize-columns command directly. The checks cover frames pointing
 * back to their tables and being deleted with their story, hit testing in frame coordinates, which
 * row ranges may become header or footer, undo and save of widths, and cell text lengths.
 */
#include "AttributeClassIDs.h"
#include "BossObject.h"
#include "CmdUtils.h"
#include "CommandIDs.h"
#include "DocumentUtils.h"
#include "IMultiColumnTextFrame.h"
#include "IRangeData.h"
#include "IRealNumberData.h"
#include "ITableAttrAccessor.h"
#include "ITableAttrReal.h"
#include "ITableCommands.h"
#include "ITableFrame.h"
#include "ITableTextContainer.h"
#include "InterfacePtr.h"
#include "OwnedObjects.h"
#include "PageItemIDs.h"
#include "PersistUtils.h"
#include "TableFixture.h"
#include "TableUtils.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using Grid = std::vector<std::vector<std::string>>;

class TableFramesTest : public ::testing::Test
{
protected:
    testkit::ScopedHost host;

    /// Header, three body rows, footer; 3 columns; "b2" spans rows 2 and 3 of column 1.
    std::unique_ptr<testkit::TableFixture> Make()
    {
        return testkit::TableFixtureBuilder(
                   {{"H1", "H2", "H3"}, {"a1", "a2", "a3"}, {"b1", "b2", "b3"}, {"c1", "", "c3"}, {"F1", "F2", "F3"}})
            .HeaderRows(1)
            .FooterRows(1)
            .Merge(GridArea(2, 1, 4, 2))
            .Build();
    }

    static InterfacePtr<ITableFrame> FrameOf(const UIDRef& table)
    {
        InterfacePtr<ITableModel> model(table, PMIID(IID_ITABLEMODEL));
        // The frame lives in the table's database under the UID that the model reports.
        return InterfacePtr<ITableFrame>(table.GetDataBase(), model->GetFrameUID(), PMIID(IID_ITABLEFRAME));
    }

    static ErrorCode Resize(const UIDRef& table, int32 first, int32 count, PMReal width)
    {
        // The command carries the width in its real-number data and the columns as first plus
        // count in its range data; its item list names the table.
        InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(ClassID(kResizeColumnsCmdBoss)));
        InterfacePtr<IRealNumberData>(cmd, PMIID(IID_IREALNUMBERDATA))->Set(width);
        InterfacePtr<IRangeData>(cmd, PMIID(IID_IRANGEDATA))->Set(first, count);
        cmd->SetItemList(UIDList(table));
        return CmdUtils::ProcessCommand(cmd);
    }
};

TEST_F(TableFramesTest, EveryTableHasAFrameInTextOrderThatGoesWithIt)
{
    auto fx = Make();
    // A second table in the same story, used to check that frames come back in text order.
    const UIDRef second = TableUtils::CreateTable(fx->Story(), 0, 2, 0, 2);
    InterfacePtr<ITableFrame> frame = FrameOf(fx->Table());
    ASSERT_TRUE(frame);
    UIDRef ref;
    frame->GetModelRef(ref);
    EXPECT_EQ(ref, fx->Table());
    InterfacePtr<ITableModel> model(frame->QueryModel());
    EXPECT_EQ(::GetUID(model), fx->Table().GetUID());

    InterfacePtr<ITextModel> text = fx->Text();
    const int32 length = text->TotalLength();
    // Over the whole story both frames are found, the first table's first.
    const UIDList frames = TableUtils::GetTableFramesInRange(fx->Story(), 0, length);
    ASSERT_EQ(frames.Length(), 2);
    EXPECT_EQ(frames[0], ::GetUID(frame));
    // If the second table had no frame, the comparison is against kInvalidUID.
    EXPECT_EQ(frames[1], FrameOf(second) ? ::GetUID(FrameOf(second)) : kInvalidUID);
    int32 secondStart = 0;
    // Starting the range at the second table's first cell text leaves only that table's frame.
    TableUtils::GetCellTextRange(second, GridAddress(0, 0), &secondStart, nullptr);
    EXPECT_EQ(TableUtils::GetTableFramesInRange(fx->Story(), secondStart, length).Length(), 1);

    // No text frame shows the story yet: the frame is not laid out.
    EXPECT_EQ(frame->GetTextFrameRef(), UIDRef::gNull);
    EXPECT_FALSE(InterfacePtr<IPMUnknown>(frame->QueryTextFrame()));
    // A new multi-column item pointed at the story makes the frame report that item as its text
    // frame.
    const UID shown = fx->DataBase()->NewUID(ClassID(kMultiColumnItemBoss));
    InterfacePtr<IMultiColumnTextFrame>(fx->DataBase(), shown, PMIID(IID_IMULTICOLUMNTEXTFRAME))
        ->SetTextModelUID(fx->Story().GetUID());
    EXPECT_EQ(frame->GetTextFrameRef(), UIDRef(fx->DataBase(), shown));

    // Keeps the UID and releases the interfaces, so the check after the delete holds no reference
    // to the frame or model.
    const UID frameUID = ::GetUID(frame);
    frame.reset();
    model.reset();
    ASSERT_TRUE(OwnedObjects::Delete(fx->DataBase(), fx->Story().GetUID()));
    EXPECT_FALSE(fx->DataBase()->IsValidUID(frameUID)) << "the frame goes with its table";
}

TEST_F(TableFramesTest, HitTestFindsTheCellUnderAPointInFrameCoordinates)
{
    auto fx = Make();
    // Column 0 becomes 50 wide while the others keep 72, and each of the five rows is 12 high,
    // giving 194 by 60.
    ASSERT_EQ(Resize(fx->Table(), 0, 1, 50.0), kSuccess);
    InterfacePtr<ITableFrame> frame = FrameOf(fx->Table());
    // Frame coordinates sit 100 right of and 200 below the parent's.
    frame->SetInnerToParentMatrix(PMMatrix(1, 0, 0, 1, 100, 200));
    InterfacePtr<ITableModel> model = fx->Model();
    // The model's reference count is taken before hit testing, to show at the end that the frame
    // added none.
    const int32 tableRefs = BossObject::FromInterface(model)->RefCount();
    EXPECT_DOUBLE_EQ(frame->GetWidth(), 50.0 + 72.0 + 72.0);
    EXPECT_DOUBLE_EQ(frame->GetHeight(), 5 * 12.0);

    struct Case
    {
        PMPoint parent;
        bool valid;
        GridAddress at;
    };
    // Each parent point minus (100,200) gives the inner point. (51,1) is past column 0's edge at
    // 50, so it lands in column 1. (60,45) lies in row 3, since 45 / 12 is between 3 and 4, and
    // that row belongs to the merged cell anchored at (2,1). (-1,1) and (1,61) fall outside the
    // 194-by-60 frame.
    const Case cases[] = {
        {PMPoint(101, 201), true, GridAddress(0, 0)},
        {PMPoint(151, 201), true, GridAddress(0, 1)},  // past the narrowed first column
        {PMPoint(160, 245), true, GridAddress(2, 1)},  // row 3 of the merged cell: its anchor
        {PMPoint(99, 201), false, GridAddress()},
        {PMPoint(101, 261), false, GridAddress()},
    };
    for (const Case& c : cases) {
        // The inverse maps parent points into inner coordinates; it is copied and inverted anew on
        // each pass.
        PMMatrix inverse = frame->GetInnerToParentMatrix();
        ASSERT_TRUE(inverse.Invert());
        // A miss still returns a hit object, only an invalid one; the unique_ptr owns it.
        std::unique_ptr<TableHitObject> hit(frame->HitTest(inverse.Transform(c.parent), 0, 0));
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->IsValid() != 0, c.valid) << c.parent.x << "," << c.parent.y;
        if (c.valid) {
            EXPECT_EQ(hit->GetGridAddress(), c.at);
        }
    }
    // Rows 1 to 2 and columns 0 to 1 lie within the table, an area ending at row 6 passes the last
    // row 4, and (1,1,1,2) has no rows.
    EXPECT_TRUE(frame->IsAreaInFrame(GridArea(1, 0, 3, 2)));
    EXPECT_FALSE(frame->IsAreaInFrame(GridArea(1, 0, 6, 2)));
    EXPECT_FALSE(frame->IsAreaInFrame(GridArea(1, 1, 1, 2)));
    EXPECT_EQ(BossObject::FromInterface(model)->RefCount(), tableRefs) << "the frame keeps no reference to its table";
}

TEST_F(TableFramesTest, RowKindsChangeOnlyWhereSectionsStayWhole)
{
    auto fx = Make();
    InterfacePtr<ITableModel> model = fx->Model();
    InterfacePtr<ITableCommands> cmds(fx->Table(), PMIID(IID_ITABLECOMMANDS));
    // The header is row 0 now, so growing it to rows 0 and 1 or adding the adjoining row 1 is
    // allowed.
    EXPECT_TRUE(model->CanTakeHeaderRows(RowRange(0, 2)));
    EXPECT_TRUE(model->CanTakeHeaderRows(RowRange(1, 1)));
    EXPECT_FALSE(model->CanTakeHeaderRows(RowRange(2, 1))) << "not adjoining the header";
    EXPECT_FALSE(model->CanTakeHeaderRows(RowRange(0, 3))) << "the merged cell would span the border";
    EXPECT_FALSE(model->CanTakeHeaderRows(RowRange(0, 4))) << "no body row would be left";
    EXPECT_TRUE(model->CanTakeFooterRows(RowRange(4, 1)));
    EXPECT_FALSE(model->CanTakeFooterRows(RowRange(3, 2))) << "the merged cell would span the border";
    EXPECT_FALSE(model->CanTakeFooterRows(RowRange(3, 1))) << "not ending at the last row";

    {
        CmdUtils::SequenceContext seq;
        // Rows 0 and 4 return to the body, making all five rows body. Then the header is rebuilt
        // as rows 0 and 1 and the footer as row 4; the refused footer over rows 3 and 4 inside the
        // sequence does not stop the later steps.
        EXPECT_EQ(cmds->MakeBodyRows(RowRange(0, 1)), kSuccess);
        EXPECT_EQ(cmds->MakeBodyRows(RowRange(4, 1)), kSuccess);
        EXPECT_EQ(model->GetBodyRows(), RowRange(0, 5));
        EXPECT_EQ(cmds->MakeHeaderRows(RowRange(0, 2)), kSuccess);
        EXPECT_EQ(cmds->MakeFooterRows(RowRange(3, 2)), kTableAreaError);
        EXPECT_EQ(cmds->MakeFooterRows(RowRange(4, 1)), kSuccess);
    }
    EXPECT_EQ(model->GetHeaderRows(), RowRange(0, 2));
    EXPECT_EQ(model->GetFooterRows(), RowRange(4, 1));
    EXPECT_EQ(cmds->MakeBodyRows(RowRange(0, 1)), kTableAreaError) << "header row 0 does not end the header";
    // The refused command left no undo step, so this undo takes back the whole sequence and
    // restores header row 0 and footer row 4.
    ASSERT_EQ(CmdUtils::Undo(fx->DataBase()), kSuccess);
    EXPECT_EQ(model->GetHeaderRows(), RowRange(0, 1));
    EXPECT_EQ(model->GetFooterRows(), RowRange(4, 1));
}

TEST_F(TableFramesTest, ResizeColumnsSetsWidthsThatAreUndoneAndSaved)
{
    auto fx = Make();
    EXPECT_DOUBLE_EQ(TableUtils::GetColumnWidth(fx->Table(), 1), 72.0);
    // Columns 1 and 2 both become 40.5, and column 0 keeps the default 72.
    ASSERT_EQ(Resize(fx->Table(), 1, 2, 40.5), kSuccess);
    EXPECT_DOUBLE_EQ(TableUtils::GetColumnWidth(fx->Table(), 0), 72.0);
    EXPECT_DOUBLE_EQ(TableUtils::GetColumnWidth(fx->Table(), 2), 40.5);
    InterfacePtr<ITableAttrAccessor> attrs(fx->Table(), PMIID(IID_ITABLEATTRACCESSOR));
    // The new width is stored as a column override of the column-width attribute class.
    ASSERT_TRUE(attrs->GetColumnOverrides(1, 0));
    InterfacePtr<ITableAttrReal> width(static_cast<ITableAttrReal*>(
        attrs->GetColumnOverrides(1, 0)->QueryByClassID(ClassID(kColumnWidthAttrBoss), PMIID(IID_ITABLEATTRREAL))));
    ASSERT_TRUE(width);
    EXPECT_DOUBLE_EQ(width->Get(), 40.5);

    // Columns 2 and 3 are asked for, but the table ends at column 2; a negative width is refused
    // too, and neither changes a width.
    EXPECT_EQ(Resize(fx->Table(), 2, 2, 10.0), kTableAreaError) << "column 3 is outside the table";
    EXPECT_EQ(Resize(fx->Table(), 0, 1, -1.0), kTableAreaError);
    EXPECT_DOUBLE_EQ(TableUtils::GetColumnWidth(fx->Table(), 2), 40.5);
    EXPECT_DOUBLE_EQ(TableUtils::GetColumnWidth(fx->Table(), 0), 72.0);

    const testkit::TempFolder folder("tableframes");
    const IDFile file(folder.File("t.pmd"));
    // The saved copy is opened, checked for width 40.5 and a frame pointing at its own table, and
    // closed. Then the undo on the original takes back the last successful resize, so column 2
    // returns to 72.
    ASSERT_EQ(DocumentUtils::SaveDocument(fx->Document(), file), kSuccess);
    {
        InterfacePtr<IDocument> doc(DocumentUtils::OpenDocument(file));
        ASSERT_TRUE(doc);
        const UIDRef table(::GetDataBase(doc), fx->Table().GetUID());
        EXPECT_DOUBLE_EQ(TableUtils::GetColumnWidth(table, 2), 40.5);
        InterfacePtr<ITableFrame> frame = FrameOf(table);
        ASSERT_TRUE(frame);
        UIDRef ref;
        frame->GetModelRef(ref);
        EXPECT_EQ(ref, table);
        DocumentUtils::CloseDocument(doc);
    }
    ASSERT_EQ(CmdUtils::Undo(fx->DataBase()), kSuccess);
    EXPECT_DOUBLE_EQ(TableUtils::GetColumnWidth(fx->Table(), 2), 72.0);
}

TEST_F(TableFramesTest, CellTextGivesStartAndLengthWithoutTheEndMarker)
{
    // One row with cells "abc" and an empty cell.
    auto fx = testkit::TableFixtureBuilder(Grid{{"abc", ""}}).Build();
    InterfacePtr<ITableTextContainer> text(fx->Table(), PMIID(IID_ITABLETEXTCONTAINER));
    int32 start = -5, begin = 0;
    // The length 3 counts the text without the cell's end marker, and start gets the same offset
    // that GetCellTextRange gives.
    EXPECT_EQ(text->GetCellText(GridArea(0, 0, 1, 1), &start), 3);
    TableUtils::GetCellTextRange(fx->Table(), GridAddress(0, 0), &begin, nullptr);
    EXPECT_EQ(start, begin);
    EXPECT_EQ(text->GetCellText(GridArea(0, 1, 1, 2), &start), 0);
    start = -5;
    // Row 1 does not exist, so the result is -1 and start is left at -5.
    EXPECT_EQ(text->GetCellText(GridArea(1, 0, 2, 1), &start), -1);
    EXPECT_EQ(start, -5);
}

} // namespace
