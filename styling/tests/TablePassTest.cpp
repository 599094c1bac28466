/*
 * Runs the fixture's Pass over new target tables and checks what the source table's rows, cells,
 * columns, styles and cell text become on them. Each test makes its targets with MakeTableFrame,
 * passes a set of codes and sometimes a grid area, then reads values back through Rows, RowValue,
 * CellValue, CellStyle and CellParaStyle, where NaN means no override is set. Several tests take
 * the saved bytes before the pass and after one undo, to show that the pass is one undoable step.
 * Fault injection covers a failing host command, and a log recorder covers the order of the repeat
 * searches.
 */
#include "AttributeClassIDs.h"
#include "AttributeCodeNames.h"
#include "CmdUtils.h"
#include "ErrorUtils.h"
#include "FaultInjector.h"
#include "IStyleTable.h"
#include "TextStyleUtils.h"
#include "IStyleInfo.h"
#include "ITableAttrAccessor.h"
#include "TextIDs.h"
#include "ILibrary.h"
#include "ILibraryCmdUtils.h"
#include "ILibraryManager.h"
#include "LibraryUtils.h"
#include "DocumentUtils.h"
#include "ITableCommands.h"
#include "ITableTextContainer.h"
#include "IDataBase.h"
#include "PageItemUtils.h"
#include "PMMatrix.h"
#include "PersistUtils.h"
#include "ITableFrame.h"
#include "ITableModel.h"
#include "ITableStyleUtils.h"
#include "ISession.h"
#include "LogRecorder.h"
#include "TablePassFixture.h"
#include "TableUtils.h"

#include <cmath>

namespace Code = AttributeCodes;

namespace {

// Short names for the attribute classes that the checks read back; the expected numbers come from
// the fixture source: tints 10, 20, 30, 40 and left weights 1, 2, 3, 4 for H, A, B and F.
constexpr uint32 kRowFillTint = kRowFillTintFirstAttrBoss, kLeftWeight = kCellStrokeLeftWeightAttrBoss,
                 kTopWeight = kCellStrokeTopWeightAttrBoss, kBottomWeight = kCellStrokeBottomWeightAttrBoss;

/// The values of a class over the rows of a table (row overrides), or down a column (cell overrides).
std::vector<double> Rows(const UIDRef& table, uint32 cls)
{
    // Counts all rows, header and footer included, and a row without an override gives NaN, so the
    // vector has one entry per row either way.
    InterfacePtr<ITableModel> model(table, PMIID(IID_ITABLEMODEL));
    std::vector<double> out;
    for (int32 r = 0; r < model->GetTotalRows().count; ++r)
        out.push_back(TableStylingTest::RowValue(table, r, cls));
    return out;
}

TEST_F(TablePassTest, AWholeTablePassLaysTheSourcePatternOntoTargetsOfOtherSizes)
{
    // The target's shape before the pass, the tint and paragraph style expected on each row after
    // it, and the header and footer row counts after it.
    struct Case
    {
        int32 header, body, footer, cols;
        std::vector<double> rowTints;
        std::vector<std::string> paraStyles;
        int32 headerAfter, footerAfter;
    };
    // For nine rows the first takes H, the last takes F and the seven between alternate from A: 20
    // 30 20 30 20 30 20. For two rows only H and F fit, so the header and footer counts stay 0.
    const Case cases[] = {
        // More rows than the source: the block A B repeats between H and F.
        {0, 9, 0, 3, {10, 20, 30, 20, 30, 20, 30, 20, 40}, {"PH", "PA", "PB", "PA", "PB", "PA", "PB", "PA", "PF"}, 1, 1},
        // Fewer rows: the block is cut short.
        {1, 2, 1, 2, {10, 20, 30, 40}, {"PH", "PA", "PB", "PF"}, 1, 1},
        {0, 3, 0, 1, {10, 20, 40}, {"PH", "PA", "PF"}, 1, 1},
        // Two header rows become one; the last row becomes the footer.
        {2, 3, 0, 2, {10, 20, 30, 20, 40}, {"PH", "PA", "PB", "PA", "PF"}, 1, 1},
        // No row would be left for a body: the row kinds stay.
        {0, 2, 0, 2, {10, 40}, {"PH", "PF"}, 0, 0},
    };
    for (const Case& c : cases) {
        UIDRef target;
        const UIDRef frame = MakeTableFrame(c.header, c.body, c.footer, c.cols, &target);
        // The snapshot is taken for each case after its frame is made, because each case adds a
        // frame of its own.
        const std::string before = Bytes("before.pgdoc");
        InterfacePtr<ITableModel> model(target, PMIID(IID_ITABLEMODEL));
        const int32 rows = model->GetTotalRows().count;
        InterfacePtr<ITableFrame> tableFrame(fDb, model->GetFrameUID(), PMIID(IID_ITABLEFRAME));
        // The target is named by its table frame, not by the text frame or the table model.
        ASSERT_EQ(Pass(UIDList(::GetUIDRef(tableFrame)), AllTableCodes()), kSuccess);
        EXPECT_EQ(ErrorUtils::PMGetGlobalErrorCode(), kSuccess);

        EXPECT_EQ(Rows(target, kRowFillTint), c.rowTints) << rows << " rows";
        EXPECT_EQ(model->GetHeaderRows(), RowRange(0, c.headerAfter)) << rows << " rows";
        // The footer range is counted back from the last row: 9 rows with one footer row give
        // RowRange(8, 1), and no footer gives RowRange(rows, 0).
        EXPECT_EQ(model->GetFooterRows(), RowRange(rows - c.footerAfter, c.footerAfter)) << rows << " rows";
        for (int32 col = 0; col < c.cols; ++col)
            EXPECT_EQ(TableUtils::GetColumnWidth(target, col), col == 0 ? 50.0 : 60.0) << "column " << col;
        for (int32 r = 0; r < rows; ++r) {
            // The row kind is the letter after "P" in the expected paragraph style, and it also
            // gives the cell style "C" plus kind and the left weight.
            const std::string kind = c.paraStyles[static_cast<size_t>(r)].substr(1);
            for (int32 col = 0; col < c.cols; ++col) {
                EXPECT_EQ(CellParaStyle(target, r, col), "P" + kind) << r << "," << col;
                EXPECT_EQ(CellStyle(target, r, col), "C" + kind) << r << "," << col;
                // H, A, B and F map to the left weights 1, 2, 3 and 4 that the source sets on
                // every one of its cells.
                const double weight = kind == "H" ? 1 : kind == "A" ? 2 : kind == "B" ? 3 : 4;
                EXPECT_EQ(CellValue(target, r, col, kLeftWeight), weight) << r << "," << col;
            }
        }
        UID style = kInvalidUID;
        InterfacePtr<ITableStyleUtils> styles(UtilsBoss::QueryUtils<ITableStyleUtils>());
        styles->GetTableStyle(target, style);
        EXPECT_EQ(StyleName(style), "TS");
        // The source's row and column stroke settings arrive as table overrides with 2 and 3.
        EXPECT_EQ(TableValue(target, kRowStrokeWeightFirstAttrBoss), 2) << "table settings with rows";
        EXPECT_EQ(TableValue(target, kColumnStrokeWeightFirstAttrBoss), 3) << "table settings with columns";
        EXPECT_TRUE(std::isnan(CellValue(target, 0, 0, kBottomWeight))) << "no edges in a whole-table pass";

        // One undo has to bring back the exact bytes, so the whole pass, header and footer changes
        // included, is a single step.
        ASSERT_EQ(CmdUtils::Undo(fDb), kSuccess);
        EXPECT_EQ(Bytes("undone.pgdoc"), before) << "one undo restores the target";
        (void)frame;
    }
}

TEST_F(TablePassTest, ASourcePlacedFromALibraryStylesATableOfAnotherDocument)
{
    InterfacePtr<ILibraryManager> manager(LibraryUtils::QueryLibraryManager());
    InterfacePtr<ILibraryCmdUtils> utils(LibraryUtils::QueryLibraryCmdUtils());
    ILibrary* made = nullptr;
    // The library file is made in the fixture's temp folder.
    ASSERT_EQ(manager->CreateLibrary(IDFile(fFolder + "/Kit"), &made), kSuccess);
    InterfacePtr<ILibrary> library(made);
    LibraryAssetID id = kInvalidLibraryAssetID;
    // The source frame becomes a library asset, and its id is kept for placing it in the other
    // document.
    ASSERT_EQ(utils->AddPageItems(UIDList(fSourceFrame), library, PMString("Table kit"), &id), kSuccess);

    // Document B: a table of seven rows and three columns, without styles of its own.
    InterfacePtr<IDocument> other(DocumentUtils::NewDocument(PMString("B")));
    IDataBase* b = ::GetDataBase(other);
    // The swap makes MakeTableFrame, Bytes and Pass act on document B; the second swap at the end
    // gives the fixture its own document back and leaves B in other for closing.
    std::swap(fDoc, other);
    std::swap(fDb, b);
    UIDRef target;
    MakeTableFrame(0, 7, 0, 3, &target);
    InterfacePtr<IStyleTable> styles(TextStyleUtils::QueryStyleTable(fDb)); // saved from here on, as after the place
    // The history is cleared so that the place, the pass and the delete below are the only
    // recorded work.
    CmdUtils::ClearHistory(fDb);
    const std::string before = Bytes("b-before.pgdoc");

    UIDList placed;
    {
        // The sequence joins place, pass and delete into one undo step, which is why Pass is
        // called with inSequence false.
        CmdUtils::SequenceContext seq;
        ASSERT_EQ(utils->PlaceItems(K2Vector<LibraryAssetID>{id}, library, PageItemUtils::GetDocumentRoot(fDb), placed),
                  kSuccess);
        ASSERT_EQ(placed.Length(), 1);
        // Pass reads the source from fSourceFrame, so for this one call it points at the copy
        // placed in B.
        const UIDRef keep = fSourceFrame;
        fSourceFrame = placed.GetRef(0);
        EXPECT_EQ(Pass(UIDList(target), AllTableCodes(), nullptr, false), kSuccess);
        fSourceFrame = keep;
        // The placed copy is deleted inside the sequence, so the step leaves no extra page item
        // behind.
        ASSERT_EQ(PageItemUtils::DeleteItems(placed), kSuccess);
    }
    // Seven rows: H, then A B A B A, then F.
    EXPECT_EQ(Rows(target, kRowFillTint), (std::vector<double>{10, 20, 30, 20, 30, 20, 40}));
    InterfacePtr<ITableAttrAccessor> attrs(target, PMIID(IID_ITABLEATTRACCESSOR));
    // Row 2 is a B row; the style UID is looked up in B's database, so finding "CB" there shows
    // the style was carried over by the place.
    const UID cellStyle = attrs->GetCellStyle(GridAddress(2, 1));
    InterfacePtr<IStyleInfo> info(fDb, cellStyle, PMIID(IID_ISTYLEINFO));
    ASSERT_TRUE(info) << "the cell style came along with the placed source";
    EXPECT_EQ(info->GetName().GetUTF8String(), "CB");
    // The third column takes the source's last width, 60.
    EXPECT_EQ(TableUtils::GetColumnWidth(target, 2), 60.0);
    InterfacePtr<ITableModel> model(target, PMIID(IID_ITABLEMODEL));
    EXPECT_EQ(model->GetHeaderRows().count, 1);
    EXPECT_EQ(model->GetFooterRows().count, 1);

    EXPECT_EQ(CmdUtils::CountUndoSteps(fDb), 1);
    ASSERT_EQ(CmdUtils::Undo(fDb), kSuccess);
    EXPECT_EQ(Bytes("b-undone.pgdoc"), before) << "one undo restores the target document";
    std::swap(fDoc, other);
    std::swap(fDb, b);
    DocumentUtils::CloseDocument(other);
    ASSERT_EQ(manager->CloseLibrary(library), kSuccess);
}

TEST_F(TablePassTest, TableSettingsWithoutRowsAndColumnsLeaveTheirClassesOut)
{
    UIDRef target;
    MakeTableFrame(0, 4, 0, 2, &target);
    InterfacePtr<ITableCommands> cmds(target, PMIID(IID_ITABLECOMMANDS));
    // A column stroke override of 9 on the target itself, to see which codes clear it.
    cmds->ApplyTableAttributes(Attrs({{kColumnStrokeWeightNextAttrBoss, 9}}));
    // Only the table code is given, so the table overrides are cleared but the source's row and
    // column stroke settings are not brought in.
    ASSERT_EQ(Pass(UIDList(target), {Code::kTable}), kSuccess);
    EXPECT_TRUE(std::isnan(TableValue(target, kRowStrokeWeightFirstAttrBoss)));
    EXPECT_TRUE(std::isnan(TableValue(target, kColumnStrokeWeightFirstAttrBoss)));
    EXPECT_TRUE(std::isnan(TableValue(target, kColumnStrokeWeightNextAttrBoss)))
        << "the target's own table overrides are cleared";
    InterfacePtr<ITableModel> model(target, PMIID(IID_ITABLEMODEL));
    // The table step alone still sets one header row.
    EXPECT_EQ(model->GetHeaderRows().count, 1);

    // Rows and columns alone pass only their classes, without clearing and without header rows.
    UIDRef other;
    MakeTableFrame(0, 4, 0, 2, &other);
    InterfacePtr<ITableCommands> otherCmds(other, PMIID(IID_ITABLECOMMANDS));
    otherCmds->ApplyTableAttributes(Attrs({{kColumnStrokeWeightNextAttrBoss, 9}}));
    // The row code alone brings the row stroke weight 2, keeps the target's own 9, and sets no
    // header rows.
    ASSERT_EQ(Pass(UIDList(other), {Code::kTableRow}), kSuccess);
    EXPECT_EQ(TableValue(other, kRowStrokeWeightFirstAttrBoss), 2);
    EXPECT_TRUE(std::isnan(TableValue(other, kColumnStrokeWeightFirstAttrBoss)));
    EXPECT_EQ(TableValue(other, kColumnStrokeWeightNextAttrBoss), 9);
    InterfacePtr<ITableModel> otherModel(other, PMIID(IID_ITABLEMODEL));
    EXPECT_EQ(otherModel->GetHeaderRows().count, 0);
}

TEST_F(TablePassTest, APartialPassStylesTheAreaAndCopiesEdgesToItsNeighbours)
{
    UIDRef target;
    // Five rows and four columns; the untouched columns keep the width 72.
    MakeTableFrame(0, 5, 0, 4, &target);
    InterfacePtr<ITableModel> model(target, PMIID(IID_ITABLEMODEL));
    // Rows 1 to 2 and columns 1 to 2, with the end row and column excluded, as GridArea(0, 0, 6,
    // 2) is the whole of a six-row, two-column table.
    const GridArea area(1, 1, 3, 3);
    ASSERT_EQ(Pass(UIDList(target), AllTableCodes(), &area), kSuccess);
    EXPECT_EQ(model->GetHeaderRows().count, 0) << "no table-level step for part of a table";
    // Two target rows take H and then F (the block is dropped); the cells' strokes reach their neighbours.
    EXPECT_EQ(CellValue(target, 1, 1, kLeftWeight), 1);
    EXPECT_EQ(CellValue(target, 2, 2, kLeftWeight), 4);
    EXPECT_EQ(CellStyle(target, 1, 1), "CH");
    EXPECT_EQ(CellStyle(target, 2, 1), "CF");
    EXPECT_EQ(CellStyle(target, 0, 1), "");
    // Cells in column 0 take the area's left weight as their right stroke, row by row: 1 for the H
    // row and 4 for the F row.
    EXPECT_EQ(CellValue(target, 1, 0, kCellStrokeRightWeightAttrBoss), 1)
        << "the left neighbour outside the area takes the left stroke";
    EXPECT_EQ(CellValue(target, 2, 0, kCellStrokeRightWeightAttrBoss), 4);
    EXPECT_TRUE(std::isnan(CellValue(target, 1, 3, kLeftWeight))) << "the right neighbour: no right stroke to copy";
    EXPECT_TRUE(std::isnan(CellValue(target, 0, 0, kLeftWeight)));
    EXPECT_TRUE(std::isnan(RowValue(target, 0, kRowFillTint)));
    EXPECT_EQ(RowValue(target, 1, kRowFillTint), 10);
    EXPECT_EQ(RowValue(target, 2, kRowFillTint), 40);
    EXPECT_TRUE(std::isnan(RowValue(target, 3, kRowFillTint)));
    // Only the area's columns are resized, to the source's 50 and 60; columns 0 and 3 stay at 72.
    EXPECT_EQ(TableUtils::GetColumnWidth(target, 0), 72.0);
    EXPECT_EQ(TableUtils::GetColumnWidth(target, 1), 50.0);
    EXPECT_EQ(TableUtils::GetColumnWidth(target, 2), 60.0);
    EXPECT_EQ(TableUtils::GetColumnWidth(target, 3), 72.0);
}

TEST_F(TablePassTest, BadInputChangesNothing)
{
    UIDRef plain;
    MakeTableFrame(0, 3, 0, 2, &plain);
    // A text frame with no table, used below as the source.
    const UIDRef noTable = PageItemUtils::CreateTextFrame(PageItemUtils::GetDocumentRoot(fDb),
                                                          PMRectUtils::Make(0, 0, 10, 10), WideString::FromUTF8("t"));
    CmdUtils::ClearHistory(fDb);
    const std::string before = Bytes("before.pgdoc");
    // Rows 2 to 4 of a three-row table reach past its last row; the pass still returns success and
    // changes nothing.
    const GridArea outside(2, 0, 5, 2);
    EXPECT_EQ(Pass(UIDList(plain), AllTableCodes(), &outside), kSuccess);
    const UIDRef keep = fSourceFrame;
    // A source frame without a table gives nothing to lay down.
    fSourceFrame = noTable;
    EXPECT_EQ(Pass(UIDList(plain), AllTableCodes()), kSuccess);
    fSourceFrame = keep;
    // The bytes match, so neither call left any trace in the document.
    EXPECT_EQ(Bytes("after.pgdoc"), before);
    EXPECT_EQ(ErrorUtils::PMGetGlobalErrorCode(), kSuccess);
}

TEST_F(TablePassTest, MergedCellsAndTablesWithoutBodyRowsAreStyled)
{
    // A whole-table pass over a cell merged across two body rows: each row styles the one cell in turn.
    UIDRef merged;
    // Six rows take H A B A B F.
    MakeTableFrame(0, 6, 0, 2, &merged);
    InterfacePtr<ITableModel> model(merged, PMIID(IID_ITABLEMODEL));
    // Rows 2 and 3 of column 0 are merged into one cell anchored at row 2.
    ASSERT_EQ(model->MergeCells(GridArea(2, 0, 4, 1)), kSuccess);
    CmdUtils::ClearHistory(fDb);
    const std::string before = Bytes("before.pgdoc");
    ASSERT_EQ(Pass(UIDList(merged), AllTableCodes()), kSuccess);
    EXPECT_EQ(Rows(merged, kRowFillTint), (std::vector<double>{10, 20, 30, 20, 30, 40}));
    EXPECT_EQ(model->GetHeaderRows().count, 1);
    EXPECT_EQ(model->GetFooterRows().count, 1);
    EXPECT_EQ(model->GetCellSpan(GridAddress(2, 0)), GridSpan(2, 1)) << "still merged";
    EXPECT_EQ(model->GetTotalArea(), GridArea(0, 0, 6, 2));
    // The merged cell first takes row 2's B (weight 3), then row 3's A (weight 2); the later one
    // stays.
    EXPECT_EQ(CellValue(merged, 2, 0, kLeftWeight), 2) << "the later row (A) styles the merged cell last";
    EXPECT_EQ(CellStyle(merged, 2, 0), "CA");
    // The unmerged cell beside it in row 2 keeps B's weight 3.
    EXPECT_EQ(CellValue(merged, 2, 1, kLeftWeight), 3);
    EXPECT_EQ(CellStyle(merged, 3, 1), "CA");
    ASSERT_EQ(CmdUtils::Undo(fDb), kSuccess);
    EXPECT_EQ(Bytes("undone.pgdoc"), before);

    // A one-cell area whose cell is merged over three rows: its edges reach the neighbours beside the area
    // only.
    UIDRef tall;
    MakeTableFrame(0, 5, 0, 3, &tall);
    InterfacePtr<ITableModel> tallModel(tall, PMIID(IID_ITABLEMODEL));
    // Rows 1 to 3 of column 1 are merged into one cell.
    ASSERT_EQ(tallModel->MergeCells(GridArea(1, 1, 4, 2)), kSuccess);
    // The area covers only the merged cell's anchor row, so it counts as one row and takes H.
    const GridArea one(1, 1, 2, 2);
    ASSERT_EQ(Pass(UIDList(tall), AllTableCodes(), &one), kSuccess);
    EXPECT_EQ(CellValue(tall, 1, 1, kLeftWeight), 1) << "the area's one row takes the first source row";
    EXPECT_EQ(CellStyle(tall, 1, 1), "CH");
    EXPECT_EQ(CellValue(tall, 1, 0, kCellStrokeRightWeightAttrBoss), 1) << "the left neighbour beside the area";
    // Row 2, column 0, lies beside the merged cell but outside the area, so its right stroke stays
    // unset.
    EXPECT_TRUE(std::isnan(CellValue(tall, 2, 0, kCellStrokeRightWeightAttrBoss))) << "below the area: untouched";
    EXPECT_EQ(tallModel->GetCellSpan(GridAddress(1, 1)), GridSpan(3, 1));

    // A table of a header and a footer row only.
    UIDRef noBody;
    // One header and one footer row with no body get just H and F.
    MakeTableFrame(1, 0, 1, 2, &noBody);
    ASSERT_EQ(Pass(UIDList(noBody), AllTableCodes()), kSuccess);
    EXPECT_EQ(Rows(noBody, kRowFillTint), (std::vector<double>{10, 40}));
    EXPECT_EQ(CellStyle(noBody, 1, 0), "CF");
}

TEST_F(TablePassTest, EachSearchWritesItsLineToTheLog)
{
    // The recorder collects log lines by channel while it is alive.
    LogRecorder log;
    UIDRef target;
    MakeTableFrame(0, 3, 0, 1, &target);
    // One column of three rows, passed with the cell, row and column codes.
    ASSERT_EQ(Pass(UIDList(target), {Code::kTableCell, Code::kTableRow, Code::kTableColumn}), kSuccess);
    const std::vector<std::string> lines = log.Lines("Calcenzo");
    ASSERT_GE(lines.size(), 4u);
    // The numbers fit the source's rows: the A B block starts at row 1, is two rows long and ends
    // at F, row 5.
    EXPECT_EQ(lines[0], "2 DoRowAttributes::FindRepeatingStyle start 1, length 2, end 5");
    EXPECT_EQ(lines[1], "2 DoColumnAttributes::FindRepeatingStyle start 1, length 1, end 2");
    EXPECT_EQ(lines[2], "2 DoCellAttributes::FindRepeatingStyle start 1, length 2, end 5");
    EXPECT_EQ(lines[3], "2 ApplyCellAttrForRow::FindRepeatingStyle start 0, length 1, end 2");
    ASSERT_EQ(lines.size(), 10u) << "one line per target row of the cell steps";
    EXPECT_EQ(lines[6], "2 DoCellTextStyles::FindRepeatingStyle start 1, length 2, end 5") << "cell text has no gate";
    EXPECT_TRUE(log.Lines("default").empty()) << "the pass writes nothing else";
}

TEST_F(TablePassTest, AFailedHostCommandEndsThePassAndKeepsWhatWasDone)
{
    UIDRef target;
    MakeTableFrame(0, 6, 0, 3, &target);
    {
        // The second resize-columns command fails; the target has three columns to resize.
        testkit::FaultInjector fault(ClassID(kResizeColumnsCmdBoss), 2);
        // The pass returns success even though a command failed.
        EXPECT_EQ(Pass(UIDList(target), AllTableCodes()), kSuccess);
        EXPECT_TRUE(fault.Fired());
    }
    EXPECT_EQ(ErrorUtils::PMGetGlobalErrorCode(), kSuccess) << "the pass reports no error";
    EXPECT_EQ(Rows(target, kRowFillTint), (std::vector<double>{10, 20, 30, 20, 30, 40})) << "rows were done";
    // Rows come before columns, so the rows are styled and column 0 was resized before the
    // failure.
    EXPECT_EQ(TableUtils::GetColumnWidth(target, 0), 50.0) << "the first resize was done";
    EXPECT_EQ(TableUtils::GetColumnWidth(target, 1), 72.0);
    // The cell steps come after the columns and do not run.
    EXPECT_TRUE(std::isnan(CellValue(target, 0, 0, kLeftWeight))) << "no cell step after the failure";
    EXPECT_EQ(CellStyle(target, 0, 0), "");
    // The work done before the failure is one undo step, and undo takes it back.
    ASSERT_EQ(CmdUtils::Undo(fDb), kSuccess);
    EXPECT_TRUE(std::isnan(RowValue(target, 0, kRowFillTint)));
}

TEST_F(TablePassTest, AFailedStyleApplyEndsThePassLikeAnyOtherFailedStep)
{
    // The table style is the first table edit of a pass with the table-style code, before the cell text; the
    // first cell's style is the first of a pass with the cell-style code, after the cell text and before the
    // other cells'.
    struct Case
    {
        K2Vector<int32> codes;
        const char* apply;
    };
    // The table style case and the cell style case, each with cell paragraph styles, so the
    // failure falls on a different side of the cell text.
    const Case cases[] = {{{Code::kTableStyles, Code::kTableParagraphStyles}, "table style"},
                          {{Code::kTableCellStyles, Code::kTableParagraphStyles}, "cell style"}};
    for (const Case& c : cases) {
        UIDRef target;
        MakeTableFrame(1, 4, 1, 2, &target);
        {
            // The first table-attribute command fails.
            testkit::FaultInjector fault(ClassID(kTableAttrCmdBoss), 1);
            EXPECT_EQ(Pass(UIDList(target), c.codes), kSuccess) << c.apply;
            ASSERT_TRUE(fault.Fired()) << c.apply;
        }
        EXPECT_EQ(ErrorUtils::PMGetGlobalErrorCode(), kSuccess) << "the pass reports no error";
        UID style = kInvalidUID;
        InterfacePtr<ITableStyleUtils> styles(UtilsBoss::QueryUtils<ITableStyleUtils>());
        styles->GetTableStyle(target, style);
        EXPECT_NE(StyleName(style), "TS") << c.apply;
        // A failed table style stops the pass before the cell text, leaving "[Basic Paragraph]"; a
        // failed cell style stops it after the text, so the header cell already has "PH".
        EXPECT_EQ(CellParaStyle(target, 0, 0), std::string(c.apply) == "cell style" ? "PH" : "[Basic Paragraph]")
            << c.apply << ": the cell text follows the table style and precedes the cell styles";
        EXPECT_EQ(CellStyle(target, 0, 1), "") << c.apply << ": no cell style after the failure";
        // Row 5 is the footer row of this one-four-one table.
        EXPECT_EQ(CellStyle(target, 5, 1), "") << c.apply;
    }
}

TEST_F(TablePassTest, TextFrameTargetsPairTheirTablesWithTheSourceTablesInOrder)
{
    UIDRef a, b, c;
    const UIDRef frameA = MakeTableFrame(0, 2, 0, 2, &a);
    // An empty graphic frame placed between the two table frames.
    const UIDRef graphic = PageItemUtils::CreateEmptyFrame(PageItemUtils::GetDocumentRoot(fDb), PMRectUtils::Make(0, 0, 5, 5));
    const UIDRef frameC = MakeTableFrame(0, 2, 0, 2, &c);
    InterfacePtr<ITableModel> modelC(c, PMIID(IID_ITABLEMODEL));
    InterfacePtr<ITableTextContainer> textC(c, PMIID(IID_ITABLETEXTCONTAINER));
    // A second table in C's story, three rows by one column, so frame C holds two tables.
    const UIDRef second = TableUtils::CreateTable(textC->GetTextModelRef(), 0, 3, 0, 1);
    TableUtils::SetCellText(second, GridAddress(0, 0), WideString::FromUTF8("x"));
    UIDList targets(frameA);
    targets.Append(graphic.GetUID());
    targets.Append(frameC.GetUID());
    // Targets go in order: frame A, the graphic frame, frame C.
    ASSERT_EQ(Pass(targets, {Code::kTableRow}), kSuccess);
    // The two rows of C's first table take H and F; the three-row second table takes H A F.
    EXPECT_EQ(Rows(c, kRowFillTint), (std::vector<double>{10, 40}));
    EXPECT_EQ(Rows(second, kRowFillTint), (std::vector<double>{10, 20, 40})) << "surplus tables take the last source";
    EXPECT_TRUE(std::isnan(RowValue(a, 0, kRowFillTint))) << "the graphic frame stopped the walk";
    (void)b;
}

} // namespace
