/*
 * Tests the active selection manager on a fixture story that holds a three-row table, with a
 * header row and a merged cell spanning columns 1–2 of the last row. SetUp builds the fixture and
 * gets the manager from ISelectionUtils. Selections are made with SelectTableCells or SelectText
 * and checked through concrete targets, the selection view, integrator suites and the
 * front-selection suite. A RecordingExtension, registered on the table selection boss, appends
 * each notification it gets to the shared static log Heard(), which a test must clear before
 * reading.
 */
#include "CPMUnknown.h"
#include "DocumentUtils.h"
#include "HostFactories.h"
#include "ICellTextSuite.h"
#include "IDocument.h"
#include "IFrontSelectionSuite.h"
#include "ISelectTextCell.h"
#include "IIntegratorTarget.h"
#include "ISelectionExtension.h"
#include "ISelectionManager.h"
#include "ISelectionUtils.h"
#include "ISelectionView.h"
#include "ISession.h"
#include "ITableModel.h"
#include "ITableTarget.h"
#include "ITextFocus.h"
#include "ITextInTableView.h"
#include "ITextTarget.h"
#include "InterfacePtr.h"
#include "TableFixture.h"
#include "TableUtils.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

/// Calls that the recording extension has heard, in order.
std::vector<std::string>& Heard()
{
    // A function-local static shared by every extension object and every test, so it keeps entries
    // until it is cleared.
    static std::vector<std::string> heard;
    return heard;
}

// Records each notification as a string in call order; "changed" carries the raw number of the
// target IID.
class RecordingExtension : public CPMUnknown<ISelectionExtension>
{
public:
    explicit RecordingExtension(IPMUnknown* boss) : CPMUnknown<ISelectionExtension>(boss) {}
    void SelectionStarted() override { Heard().push_back("started"); }
    void SelectionEnded() override { Heard().push_back("ended"); }
    void SelectionChanged(PMIID target) override { Heard().push_back("changed " + std::to_string(target.Get())); }
    void SelectionAttributeChanged(PMIID) override { Heard().push_back("attribute"); }
    void IntegratorMessage(int32) override { Heard().push_back("message"); }
    // Returns null, so no extension is carried over to a new selection.
    IPMUnknown* QueryExtensionForNewSelection(ClassID) override { return nullptr; }
};

class SelectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Row 0 is the header. The merge covers row 2, columns 1 and 2, joining "wide" and the
        // empty cell. "Story" is text of the story's own, outside the table.
        fx = testkit::TableFixtureBuilder({{"H1", "H2", "H3"}, {"a1", "a2", "a3"}, {"b1", "wide", ""}})
                 .HeaderRows(1)
                 .Merge(GridArea(2, 1, 3, 3))
                 .StoryText("Story")
                 .Build();
        InterfacePtr<ISelectionUtils> utils(UtilsBoss::QueryUtils<ISelectionUtils>());
        ASSERT_TRUE(utils);
        manager.reset(utils->QueryActiveSelection());
        ASSERT_TRUE(manager);
    }

    /// The interface on the concrete parts of the current selection that carry it.
    int32 CountTargets(PMIID iid) const
    {
        // Asks the manager's integrator for the concrete parts of the selection that carry iid;
        // the unique_ptr owns the returned list.
        InterfacePtr<IIntegratorTarget> integrator(manager.get(), PMIID(IID_IINTEGRATORTARGET));
        std::unique_ptr<ConcretePartList> parts(integrator->GetTargets(iid));
        return parts->Length();
    }

    int32 CellStart(const GridAddress& at) const
    {
        int32 start = -1;
        // Only the start of the cell's text is needed, so the end is not asked for; start stays -1
        // if no range is written.
        TableUtils::GetCellTextRange(fx->Table(), at, &start, nullptr);
        return start;
    }

    // Declared before fx, so the fixture's document is destroyed before the host.
    testkit::ScopedHost host;
    std::unique_ptr<testkit::TableFixture> fx;
    InterfacePtr<ISelectionManager> manager;
};

TEST_F(SelectionTest, TableSelectionNamesItsTableAndArea)
{
    EXPECT_EQ(manager->GetSelectionClass(), kInvalidClass);
    EXPECT_EQ(CountTargets(PMIID(IID_ITABLETARGET)), 0);

    // GridArea(1, 0, 3, 2) is rows 1 and 2, columns 0 and 1, and the target hands that range back
    // unchanged.
    ASSERT_TRUE(manager->SelectTableCells(fx->Table(), GridArea(1, 0, 3, 2)));
    EXPECT_EQ(manager->GetSelectionClass(), ClassID(kTableSelectionBoss));
    EXPECT_EQ(CountTargets(PMIID(IID_ITABLETARGET)), 1);
    EXPECT_EQ(CountTargets(PMIID(IID_ITEXTTARGET)), 0);
    InterfacePtr<ITableTarget> target(
        static_cast<ITableTarget*>(manager->QueryConcreteSelection(PMIID(IID_ITABLETARGET))));
    ASSERT_TRUE(target);
    InterfacePtr<ITableModel> model(target->QueryModel());
    EXPECT_EQ(model.get(), fx->Model().get());
    EXPECT_EQ(target->GetModelRef(), fx->Table());
    EXPECT_EQ(target->GetRange(), GridArea(1, 0, 3, 2));

    // Selections that name no cells of the table are refused and change nothing.
    EXPECT_FALSE(manager->SelectTableCells(fx->Table(), GridArea(1, 1, 1, 2)));
    EXPECT_FALSE(manager->SelectTableCells(fx->Table(), GridArea(1, 0, 4, 2)));
    EXPECT_FALSE(manager->SelectTableCells(fx->Story(), GridArea(1, 0, 2, 1)));
    EXPECT_FALSE(manager->SelectTableCells(UIDRef::gNull, GridArea(1, 0, 2, 1)));
    EXPECT_EQ(target->GetRange(), GridArea(1, 0, 3, 2));

    manager->DeselectAll(nullptr);
    EXPECT_EQ(manager->GetSelectionClass(), kInvalidClass);
    // After DeselectAll, the target still held reports a null model reference instead of the old
    // table.
    EXPECT_EQ(target->GetModelRef(), UIDRef::gNull);
}

TEST_F(SelectionTest, TextSelectionHasATableTargetOnlyInACell)
{
    // The offset where the text "wide" starts; the selection below covers its second and third
    // characters.
    const int32 wide = CellStart(GridAddress(2, 1));
    ASSERT_TRUE(manager->SelectText(fx->Story(), RangeData(wide + 1, wide + 3)));
    EXPECT_EQ(manager->GetSelectionClass(), ClassID(kTextSelectionBoss));
    InterfacePtr<ITextTarget> text(
        static_cast<ITextTarget*>(manager->QueryConcreteSelection(PMIID(IID_ITEXTTARGET))));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->GetTextModel(), fx->Story());
    EXPECT_EQ(text->GetRange().Start(), wide + 1);
    EXPECT_EQ(text->GetRange().End(), wide + 3);
    InterfacePtr<ITextFocus> focus(text->QueryTextFocus());
    ASSERT_TRUE(focus);
    EXPECT_EQ(focus->GetStart(), wide + 1);
    EXPECT_EQ(focus->GetEnd(), wide + 3);

    InterfacePtr<IPMUnknown> view(manager->QueryConcreteSelection(PMIID(IID_ISELECTIONVIEW)));
    InterfacePtr<ITextInTableView> inTable(view.get(), PMIID(IID_ITEXTINTABLEVIEW));
    ASSERT_TRUE(inTable);
    EXPECT_TRUE(inTable->IsInTableCell());
    EXPECT_EQ(inTable->GetStartTextIndex(), wide + 1);
    InterfacePtr<ITableTarget> cell(
        static_cast<ITableTarget*>(manager->QueryConcreteSelection(PMIID(IID_ITABLETARGET))));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->GetModelRef(), fx->Table());
    // The cell target is the whole merged cell, even though the text lies in its first column.
    EXPECT_EQ(cell->GetRange(), GridArea(2, 1, 3, 3)); // the merged cell

    // A caret before the cell's end marker is in the cell; a range over the marker is not.
    ASSERT_TRUE(manager->SelectText(fx->Story(), RangeData(wide + 4, wide + 4)));
    EXPECT_TRUE(inTable->IsInTableCell());
    ASSERT_TRUE(manager->SelectText(fx->Story(), RangeData(wide + 4, wide + 5)));
    EXPECT_FALSE(inTable->IsInTableCell());

    InterfacePtr<ITextModel> story = fx->Text();
    // The start of the story's own text, which lies outside the table.
    const int32 own = story->GetPrimaryStoryThreadStart();
    ASSERT_TRUE(manager->SelectText(fx->Story(), RangeData(own, own + 2)));
    EXPECT_FALSE(inTable->IsInTableCell());
    EXPECT_FALSE(InterfacePtr<IPMUnknown>(manager->QueryConcreteSelection(PMIID(IID_ITABLETARGET))));
    // A range ending past the total length, or a table reference in place of a story, is refused,
    // and the text target keeps its last range.
    EXPECT_FALSE(manager->SelectText(fx->Story(), RangeData(own, story->TotalLength() + 1)));
    EXPECT_FALSE(manager->SelectText(fx->Table(), RangeData(0, 0)));
    EXPECT_EQ(text->GetRange().Start(), own);
}

TEST_F(SelectionTest, TextInACellGivesWayToTheCellAndOtherDocumentsSelectionsEnd)
{
    InterfacePtr<ICellTextSuite> cellText(
        static_cast<ICellTextSuite*>(manager->QueryIntegratorSuite(PMIID(IID_ICELLTEXTSUITE))));
    InterfacePtr<ISelectTextCell> selectCell(manager.get(), PMIID(IID_ISELECTTEXTCELL));
    InterfacePtr<ISelectionUtils> utils(UtilsBoss::QueryUtils<ISelectionUtils>());
    InterfacePtr<IFrontSelectionSuite> front(utils->QueryFrontSelectionSuite());
    ASSERT_TRUE(cellText && selectCell && front);

    // Nothing selected, then text outside the table: no cell, nothing changes.
    EXPECT_FALSE(cellText->IsTextInTableCell());
    InterfacePtr<ITextModel> story = fx->Text();
    const int32 own = story->GetPrimaryStoryThreadStart();
    ASSERT_TRUE(manager->SelectText(fx->Story(), RangeData(own, own + 2)));
    EXPECT_FALSE(cellText->IsTextInTableCell());
    // With text outside any table, SelectCellOfText leaves the text selection as it is.
    selectCell->SelectCellOfText();
    EXPECT_EQ(manager->GetSelectionClass(), ClassID(kTextSelectionBoss));

    // A caret in the merged cell: the whole merged cell is selected instead.
    const int32 wide = CellStart(GridAddress(2, 1));
    ASSERT_TRUE(manager->SelectText(fx->Story(), RangeData(wide + 1, wide + 1)));
    EXPECT_TRUE(cellText->IsTextInTableCell());
    // A caret in the merged cell becomes a table selection of the whole merged cell.
    selectCell->SelectCellOfText();
    EXPECT_EQ(manager->GetSelectionClass(), ClassID(kTableSelectionBoss));
    InterfacePtr<ITableTarget> cells(
        static_cast<ITableTarget*>(manager->QueryConcreteSelection(PMIID(IID_ITABLETARGET))));
    ASSERT_TRUE(cells);
    EXPECT_EQ(cells->GetRange(), GridArea(2, 1, 3, 3));
    EXPECT_FALSE(cellText->IsTextInTableCell()) << "cells are no text";

    // The fixture's document is the front one until another is made.
    EXPECT_TRUE(front->IsInFrontDocument());
    // While the fixture's document is the front one, LeaveOtherDocument keeps its selection.
    front->LeaveOtherDocument();
    EXPECT_EQ(manager->GetSelectionClass(), ClassID(kTableSelectionBoss));
    InterfacePtr<IDocument> other(DocumentUtils::NewDocument(PMString("Other")));
    EXPECT_FALSE(front->IsInFrontDocument());
    // Once another document is in front, the selection in the fixture's document is ended, and
    // with nothing selected IsInFrontDocument answers true.
    front->LeaveOtherDocument();
    EXPECT_EQ(manager->GetSelectionClass(), kInvalidClass);
    EXPECT_TRUE(front->IsInFrontDocument()) << "nothing selected";
    DocumentUtils::CloseDocument(other);
}

TEST_F(SelectionTest, ExtensionsHearWhenTheirSelectionStartsChangesAndEnds)
{
    // The extension is added only to the table selection boss, so text selections send it nothing.
    HostFactories::Register<RecordingExtension>(0x7F0);
    ObjectModel::Instance().AddInterfaceToClass(ClassID(kTableSelectionBoss), SelectionExtensionIID(PMIID(0x7F1)),
                                                ImplementationID(0x7F0));
    Heard().clear();
    ASSERT_TRUE(manager->SelectTableCells(fx->Table(), GridArea(1, 0, 2, 1)));
    ASSERT_TRUE(manager->SelectTableCells(fx->Table(), GridArea(1, 1, 2, 2)));
    ASSERT_TRUE(manager->SelectText(fx->Story(), RangeData(0, 0)));
    manager->DeselectAll(nullptr);
    const std::string changed = "changed " + std::to_string(uint32(IID_ITABLETARGET));
    // The first cell selection gives "started" and "changed", the second gives "changed", and the
    // switch to text ends the table selection with "ended". DeselectAll adds nothing, since the
    // table selection has already ended.
    EXPECT_EQ(Heard(), (std::vector<std::string>{"started", changed, changed, "ended"}));
}

TEST_F(SelectionTest, ClosingTheDocumentEndsItsSelection)
{
    ASSERT_TRUE(manager->SelectTableCells(fx->Table(), GridArea(1, 0, 2, 1)));
    // Resetting fx destroys the fixture, which the test expects to close its document and end the
    // table selection with it.
    fx.reset();
    EXPECT_EQ(manager->GetSelectionClass(), kInvalidClass);
    EXPECT_EQ(CountTargets(PMIID(IID_ITABLETARGET)), 0);
}

} // namespace
