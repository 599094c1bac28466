// The table path end to end: a package whose page item holds the styled source table is applied through
// the selection suite's table part to the selected cells of a table in another document.
#include "AttributeClassIDs.h"
#include "AttributeCodeNames.h"
#include "CmdUtils.h"
#include "DocumentUtils.h"
#include "ErrorUtils.h"
#include "FaultInjector.h"
#include "IHierarchy.h"
#include "ILibrary.h"
#include "ILibraryCmdUtils.h"
#include "ILibraryManager.h"
#include "BossObject.h"
#include "IQvCreateCmd2PassStyle.h"
#include "IQvGildensTarget.h"
#include "IQvStylingSelectionSuite.h"
#include "IQvStylingUtils.h"
#include "QvStylingID.h"
#include "ISelectionManager.h"
#include "ISelectionUtils.h"
#include "ISession.h"
#include "IStyleTable.h"
#include "ITableCommands.h"
#include "ITableFrame.h"
#include "ITableModel.h"
#include "LibraryUtils.h"
#include "PageItemUtils.h"
#include "PersistUtils.h"
#include "TablePassFixture.h"
#include "TableUtils.h"
#include "TextStyleUtils.h"

#include <cmath>

namespace Code = AttributeCodes;

namespace {

constexpr uint32 kRowFillTint = kRowFillTintFirstAttrBoss, kLeftWeight = kCellStrokeLeftWeightAttrBoss;

/// The source table of the fixture goes into a package library; the targets are made in document B, the
/// front document.
class TablePathTest : public TablePassTest
{
protected:
    // Stores the source frame as library asset fKit, keeps document A in fDocA, and makes a new
    // document B the fixture's document, so every helper acts on B.
    void SetUp() override
    {
        TablePassTest::SetUp();
        InterfacePtr<ILibraryManager> manager(LibraryUtils::QueryLibraryManager());
        InterfacePtr<ILibraryCmdUtils> utils(LibraryUtils::QueryLibraryCmdUtils());
        ILibrary* made = nullptr;
        ASSERT_EQ(manager->CreateLibrary(IDFile(fFolder + "/Kit"), &made), kSuccess);
        // fLibrary takes over the library pointer that CreateLibrary handed back; TearDown closes
        // it.
        fLibrary.reset(made);
        ASSERT_EQ(utils->AddPageItems(UIDList(fSourceFrame), fLibrary, PMString("Table kit"), &fKit), kSuccess);
        // fDocA keeps A referenced after fDoc is pointed at B, so that TearDown can close A.
        fDocA = fDoc;
        fDoc.reset(DocumentUtils::NewDocument(PMString("B")));
        fDb = ::GetDataBase(fDoc);
        InterfacePtr<IStyleTable> styles(TextStyleUtils::QueryStyleTable(fDb)); // saved from here on
    }
    void TearDown() override
    {
        InterfacePtr<ILibraryManager> manager(LibraryUtils::QueryLibraryManager());
        // The library and document A are closed only if SetUp got far enough to make them.
        if (fLibrary)
            manager->CloseLibrary(fLibrary);
        fLibrary.reset();
        if (fDocA)
            DocumentUtils::CloseDocument(fDocA);
        fDocA.reset();
        TablePassTest::TearDown();
    }

    // Selects the cells in the active selection and returns the styling suite for it; a refused
    // selection is recorded as a failure, but the suite is queried anyway, and the caller checks
    // it.
    InterfacePtr<IQvStylingSelectionSuite> SelectCells(const UIDRef& table, const GridArea& area)
    {
        InterfacePtr<ISelectionUtils> selection(UtilsBoss::QueryUtils<ISelectionUtils>());
        InterfacePtr<ISelectionManager> manager(selection->QueryActiveSelection());
        EXPECT_TRUE(manager && manager->SelectTableCells(table, area));
        return InterfacePtr<IQvStylingSelectionSuite>(
            static_cast<IQvStylingSelectionSuite*>(selection->QuerySuite(PMIID(IID_IQVSTYLINGSELECTIONSUITE))));
    }
    // Reads the selected items into a list on B's database and applies the one asset with the
    // given codes; the result is not returned, so tests read the outcome from the document.
    void Apply(IQvStylingSelectionSuite* suite, const K2Vector<int32>& codes)
    {
        UIDList items(fDb);
        suite->GetSelectedItems(items);
        suite->ApplyGilden(K2Vector<LibraryAssetID>{fKit}, codes, fLibrary, items, PMString("Table kit"));
    }
    // The number of children of the document root, used to show that the placed source is gone
    // after a pass.
    int32 PageItemCount()
    {
        InterfacePtr<IHierarchy> root(PageItemUtils::GetDocumentRoot(fDb), PMIID(IID_IHIERARCHY));
        return root->GetChildCount();
    }

    InterfacePtr<IDocument> fDocA;
    InterfacePtr<ILibrary> fLibrary;
    LibraryAssetID fKit = kInvalidLibraryAssetID;
};

TEST_F(TablePathTest, AWholeTableSelectionTakesThePackageAndOneUndoRestoresTheDocument)
{
    UIDRef target;
    MakeTableFrame(0, 8, 0, 3, &target);
    CmdUtils::ClearHistory(fDb);
    const std::string before = Bytes("before.pgdoc");
    const int32 items = PageItemCount();

    // All eight rows and three columns are selected, so the pass covers the whole table.
    InterfacePtr<IQvStylingSelectionSuite> suite = SelectCells(target, GridArea(0, 0, 8, 3));
    ASSERT_TRUE(suite);
    Apply(suite, AllTableCodes());
    EXPECT_EQ(ErrorUtils::PMGetGlobalErrorCode(), kSuccess);
    EXPECT_EQ(PageItemCount(), items) << "the placed source is deleted";
    std::vector<double> tints;
    for (int32 r = 0; r < 8; ++r)
        tints.push_back(RowValue(target, r, kRowFillTint));
    // Eight rows: H, then A B A B A B, then F.
    EXPECT_EQ(tints, (std::vector<double>{10, 20, 30, 20, 30, 20, 30, 40}));
    InterfacePtr<ITableModel> model(target, PMIID(IID_ITABLEMODEL));
    EXPECT_EQ(model->GetHeaderRows(), RowRange(0, 1));
    EXPECT_EQ(model->GetFooterRows(), RowRange(7, 1));
    EXPECT_EQ(CellStyle(target, 3, 2), "CA");
    EXPECT_EQ(CellParaStyle(target, 4, 0), "PB");
    EXPECT_EQ(TableUtils::GetColumnWidth(target, 2), 60.0);
    // The place, the pass and the delete together make a single undo step under the gildens
    // command's name.
    EXPECT_EQ(CmdUtils::CountUndoSteps(fDb), 1);
    EXPECT_EQ(CmdUtils::GetUndoName(fDb), PMString("ApplyGildensCmdNameKey"));

    ASSERT_EQ(CmdUtils::Undo(fDb), kSuccess);
    EXPECT_EQ(Bytes("undone.pgdoc"), before);
}

TEST_F(TablePathTest, APartialSelectionIsStyledAndAnswersForPointsOverItsCells)
{
    UIDRef target, other;
    MakeTableFrame(0, 5, 0, 4, &target);
    MakeTableFrame(0, 5, 0, 4, &other);
    InterfacePtr<IQvStylingSelectionSuite> suite = SelectCells(target, GridArea(1, 1, 3, 3));
    ASSERT_TRUE(suite);
    EXPECT_FALSE(suite->IsSelectionEmpty());

    InterfacePtr<ITableModel> model(target, PMIID(IID_ITABLEMODEL)), otherModel(other, PMIID(IID_ITABLEMODEL));
    InterfacePtr<ITableFrame> frame(fDb, model->GetFrameUID(), PMIID(IID_ITABLEFRAME));
    // The table frame is moved by (10, 20), so the points below must include that offset.
    frame->SetInnerToParentMatrix(PMMatrix(1, 0, 0, 1, 10, 20));
    const UIDRef frameRef = ::GetUIDRef(frame), otherFrame(fDb, otherModel->GetFrameUID());
    // Columns of 72 and rows of 12, moved by (10, 20).
    EXPECT_TRUE(suite->IsPointInTable(frameRef, PMPoint(10 + 72 + 5, 20 + 12 + 5)));
    // This point falls in cell (2, 2), the area's last cell.
    EXPECT_TRUE(suite->IsPointInTable(frameRef, PMPoint(10 + 2 * 72 + 5, 20 + 2 * 12 + 5)));
    EXPECT_FALSE(suite->IsPointInTable(frameRef, PMPoint(10 + 5, 20 + 12 + 5))) << "a cell outside the selection";
    EXPECT_FALSE(suite->IsPointInTable(otherFrame, PMPoint(72 + 5, 12 + 5))) << "another table's frame";

    Apply(suite, AllTableCodes());
    EXPECT_EQ(CellValue(target, 1, 1, kLeftWeight), 1);
    EXPECT_EQ(CellValue(target, 2, 2, kLeftWeight), 4);
    EXPECT_EQ(CellValue(target, 1, 0, kCellStrokeRightWeightAttrBoss), 1)
        << "the edge reaches the neighbour outside the selection";
    EXPECT_EQ(model->GetHeaderRows().count, 0);

    // Overrides of the area are cleared before the cells are styled again.
    InterfacePtr<ITableCommands> cmds(target, PMIID(IID_ITABLECOMMANDS));
    // A left-stroke tint of 55 on cell (1, 1), set before a second apply with only the cell code.
    ASSERT_EQ(cmds->ApplyCellAttributes(GridArea(1, 1, 2, 2), Attrs({{kCellStrokeLeftTintAttrBoss, 55}})), kSuccess);
    Apply(suite, {Code::kTableCell});
    // The cell code first clears the area's overrides, so the tint is gone while the source's left
    // weight 1 comes back.
    EXPECT_TRUE(std::isnan(CellValue(target, 1, 1, kCellStrokeLeftTintAttrBoss)));
    EXPECT_EQ(CellValue(target, 1, 1, kLeftWeight), 1);
}

TEST_F(TablePathTest, AFailedHostCommandEndsTheRemainingStepsWithoutAnError)
{
    UIDRef target;
    MakeTableFrame(0, 6, 0, 3, &target);
    CmdUtils::ClearHistory(fDb);
    const int32 items = PageItemCount();
    InterfacePtr<IQvStylingSelectionSuite> suite = SelectCells(target, GridArea(0, 0, 6, 3));
    ASSERT_TRUE(suite);
    {
        // The second resize-columns command fails during the apply.
        testkit::FaultInjector fault(ClassID(kResizeColumnsCmdBoss), 2);
        Apply(suite, AllTableCodes());
        EXPECT_TRUE(fault.Fired());
    }
    EXPECT_EQ(ErrorUtils::PMGetGlobalErrorCode(), kSuccess) << "the pass reports no error";
    EXPECT_EQ(PageItemCount(), items) << "the source is deleted as after any pass";
    EXPECT_EQ(RowValue(target, 5, kRowFillTint), 40) << "steps before the failure keep their effect";
    EXPECT_EQ(TableUtils::GetColumnWidth(target, 0), 50.0);
    EXPECT_EQ(TableUtils::GetColumnWidth(target, 1), 72.0) << "the failed resize and what follows are not done";
    EXPECT_TRUE(std::isnan(CellValue(target, 0, 0, kLeftWeight)));
    // What was done before the failure is still one undo step.
    EXPECT_EQ(CmdUtils::CountUndoSteps(fDb), 1);
}

TEST_F(TablePathTest, ASelectionOutsideTheTableChangesNothing)
{
    UIDRef target;
    MakeTableFrame(0, 3, 0, 2, &target);
    CmdUtils::ClearHistory(fDb);
    const std::string before = Bytes("before.pgdoc");
    InterfacePtr<ISelectionUtils> selection(UtilsBoss::QueryUtils<ISelectionUtils>());
    InterfacePtr<ISelectionManager> manager(selection->QueryActiveSelection());
    // Rows 2 to 5 of a three-row table: the selection may refuse this area, and then nothing is
    // applied.
    if (manager->SelectTableCells(target, GridArea(2, 0, 6, 2))) {
        InterfacePtr<IQvStylingSelectionSuite> suite(
            static_cast<IQvStylingSelectionSuite*>(selection->QuerySuite(PMIID(IID_IQVSTYLINGSELECTIONSUITE))));
        Apply(suite, AllTableCodes());
    }
    // Whether the selection refuses the area or the pass does, the document is as it was.
    CmdUtils::ClearHistory(fDb);
    // The history is cleared before the bytes are taken, as it was for the snapshot before.
    EXPECT_EQ(Bytes("after.pgdoc"), before);
}

} // namespace

namespace {

TEST_F(TablePathTest, ATableFrameIsItsOwnDropTargetAndTakesThePackageAsAPageItem)
{
    UIDRef target;
    MakeTableFrame(0, 4, 0, 2, &target);
    InterfacePtr<ITableModel> model(target, PMIID(IID_ITABLEMODEL));
    const UIDRef frame(fDb, model->GetFrameUID());
    // The table's frame answers the drop-target interface and names itself as the target.
    InterfacePtr<IQvGildensTarget> dropTarget(frame, PMIID(IID_IQVGILDENSTARGET));
    ASSERT_TRUE(dropTarget);
    EXPECT_EQ(dropTarget->GetTargetRef(), frame);
    InterfacePtr<IQvCreateCmd2PassStyle> factory(frame, PMIID(IID_IQVCREATECMD2PASSSTYLE));
    ASSERT_TRUE(factory);
    // With a null source, the frame's factory makes a table-styles pass command.
    InterfacePtr<ICommand> made(factory->CreatePassStyleCmd(UIDRef::gNull));
    ASSERT_TRUE(made);
    EXPECT_EQ(BossObject::FromInterface(made)->GetClass(), ClassID(kPassTableStylesCmdBoss));

    InterfacePtr<IQvStylingUtils> utils(UtilsBoss::QueryUtils<IQvStylingUtils>());
    // Goes through the layout selection path with the frame as the only item, asking for rows and
    // cell styles only.
    utils->ApplyToLayoutSelection(K2Vector<LibraryAssetID>{fKit}, {Code::kTableRow, Code::kTableCellStyles}, fLibrary,
                                  UIDList(frame), PMString("Table kit"), kFalse);
    EXPECT_EQ(ErrorUtils::PMGetGlobalErrorCode(), kSuccess);
    EXPECT_EQ(RowValue(target, 0, kRowFillTint), 10);
    // Four body rows take H A B F, so row 3 gets the footer tint 40.
    EXPECT_EQ(RowValue(target, 3, kRowFillTint), 40);
    EXPECT_EQ(CellStyle(target, 1, 1), "CA");
    EXPECT_TRUE(std::isnan(CellValue(target, 1, 1, kLeftWeight))) << "cells (203) were not asked for";
}

} // namespace
