/*
 * Drives drag-and-drop sessions from the library panel onto page items and checks what each drop
 * does: which targets accept, which cursor is shown, which frames get a package tag, which text
 * gets a paragraph style, and what is placed when Alt is held. The fixture builds an empty frame,
 * an image frame and a text frame, then clears the undo history so each test can count the undo
 * steps its own drop makes. Helpers start a drag from the panel's selected items, hover one point
 * and drop, then read back tags, styles and root item counts. Tables and a styled package are
 * added only by the tests that need them. Failure cases arm a fault injector on one command class
 * and check that the drop reports an error and leaves no change and no undo step.
 */
#include "AttributeClassIDs.h"
#include "CmdUtils.h"
#include "DragDropSession.h"
#include "FaultInjector.h"
#include "ICursorMgr.h"
#include "IFlavorData.h"
#include "IGeometryUtils.h"
#include "IGildenPersistInfo.h"
#include "IItemLockData.h"
#include "IMultiColumnTextFrame.h"
#include "IQvGildensTarget.h"
#include "IQvStylingSelectionSuite.h"
#include "ISelectionManager.h"
#include "ISelectionUtils.h"
#include "LibraryFlavorData.h"
#include "LibraryPanelFixture.h"
#include "TextRange.h"
#include "LibraryUtils.h"
#include "TextStyleUtils.h"
#include "TextIDs.h"
#include "TableUtils.h"
#include "ITextModel.h"
#include "ITableModel.h"
#include "ITableFrame.h"
#include "IStyleInfo.h"
#include "IAttributeStrand.h"
#include "IAttrValue.h"
#include "ObjectModel.h"
#include "AttributeBossList.h"
#include "GraphicIDs.h"
#include "PageItemIDs.h"
#include "TableIDs.h"
#include "QvStylingID.h"

namespace {

/// Packages of the fixture's "Packages" library (marked a package library here) dragged over the page: an
/// empty frame, an image frame and a text frame holding "Hello world", with the Gildens plug-in loaded.
class PageDropTest : public LibraryPanelTest
{
protected:
    // The document's database, set in SetUp; every UIDRef kept by the fixture refers into it.
    IDataBase* db = nullptr;
    // story is the text model behind textFrame, reached through the frame's first child, the
    // multi-column item; it is not a page item, so it is never tagged.
    UIDRef frame, imageFrame, textFrame, story;

    void SetUp() override
    {
        // library and doc are used right after this, so the base setup has to run first.
        LibraryPanelTest::SetUp();
        // The item-style plug-in gives frames and images their package targets.
        std::string error;
        ASSERT_TRUE(Host::LoadPlugIn(GILDENS_MODULE, error)) << error;
        InterfacePtr<IFlavorData> flavor(library, PMIID(IID_IFLAVORDATA));
        // Setting this flavor marks the fixture's library as a package library. The library named
        // second is not given the flavor here, and BadDropsAreRefusedAndChangeNothing relies on it
        // staying plain.
        flavor->SetFlavor(kGildensFlavor);

        db = ::GetDataBase(doc);
        const UIDRef root = PageItemUtils::GetDocumentRoot(db);
        // Read as left, top, right, bottom, the points the tests use fall inside these rectangles:
        // (50,150) in frame, (250,150) in imageFrame, and y 300 to 350 in textFrame.
        frame = PageItemUtils::CreateEmptyFrame(root, PMRectUtils::Make(0, 100, 100, 200));
        imageFrame = PageItemUtils::CreateImageFrame(root, PMRectUtils::Make(200, 100, 300, 200), PMString("p.png"), 10, 10);
        textFrame = PageItemUtils::CreateTextFrame(root, PMRectUtils::Make(0, 300, 200, 350), WideString("Hello world"), 1, 0);
        InterfacePtr<IHierarchy> node(textFrame, PMIID(IID_IHIERARCHY));
        // The story is reached through the multi-column item, the text frame's first child.
        InterfacePtr<IMultiColumnTextFrame> columns(db, node->GetChildUID(0), PMIID(IID_IMULTICOLUMNTEXTFRAME));
        story = UIDRef(db, columns->GetTextModelUID());
        // Creating the frames made undo steps; clearing them lets each test expect exactly 1 step
        // from a successful drop and 0 from a failed or refused one.
        CmdUtils::ClearHistory(db);
    }
    void TearDown() override
    {
        // Alt set by AltDrop or a test stays set on the session across drags, so it is cleared
        // here before the next test.
        DragDropSession::SetModifierKeys(0);
        LibraryPanelTest::TearDown();
    }

    // Queries the active selection on every call, so a test sees the selection as it stands after
    // a drop.
    static InterfacePtr<ISelectionManager> Selection()
    {
        InterfacePtr<ISelectionUtils> utils(UtilsBoss::QueryUtils<ISelectionUtils>());
        return InterfacePtr<ISelectionManager>(utils->QueryActiveSelection());
    }
    static int32 Cursor()
    {
        InterfacePtr<ICursorMgr> cursor(GetExecutionContextSession(), PMIID(IID_ICURSORMGR));
        RsrcSpec spec(PMLocaleId(), PluginID(0), 0, 0);
        // Returns the cursor's resource ID only when GetCursor succeeds and the spec belongs to
        // that plug-in; otherwise 0, which the tests read as "no cursor of its own".
        return cursor->GetCursor(spec) && spec.fPlugin == PluginID(0x49640) ? spec.fID : 0;
    }
    /// The page item under a point, as a drop target.
    InterfacePtr<IPMUnknown> At(const PMPoint& point) const
    {
        // The hit item is queried for its drag-drop target interface, and MoveTo receives whatever
        // this yields.
        return InterfacePtr<IPMUnknown>(PageItemHitTest::FindPageItemAt(db, point), PMIID(IID_IDRAGDROPTARGET));
    }
    /// Drags the packages selected in the panel with Alt held and drops them at a point: the drop's error.
    ErrorCode AltDrop(const PMPoint& point)
    {
        // The modifier is not cleared after the drop; it stays set until TearDown or a later
        // SetModifierKeys.
        DragDropSession::SetModifierKeys(kOptionAltKey);
        return DropAt(point);
    }
    /// Drags the packages selected in the panel and drops them at a point: the drop's error.
    ErrorCode DropAt(const PMPoint& point)
    {
        DragDropSession drag;
        // Starts as kFailure, so a drop that never writes an error still reads as failed.
        ErrorCode error = kFailure;
        // EXPECT rather than ASSERT, because gtest's fatal assertions can only be used in
        // functions returning void, and this one returns the error.
        EXPECT_TRUE(drag.Start(LibraryPanels::GetItemList(library), PMPoint()));
        EXPECT_TRUE(drag.MoveTo(At(point), point).IsAccepted());
        EXPECT_TRUE(drag.Drop(&error));
        return error;
    }
    static std::pair<std::string, std::string> TagOf(const UIDRef& item)
    {
        InterfacePtr<IGildenPersistInfo> tag(item, PMIID(IID_IGILDENPERSISTINFO));
        // An item without persist info yields two empty strings, so the tests compare with an
        // empty pair to mean "untagged".
        return tag ? std::make_pair(tag->GetLibraryName().GetUTF8String(), tag->GetItemName().GetUTF8String())
                   : std::make_pair(std::string(), std::string());
    }
    /// A table of two rows in the text frame's story, laid out in the frame below its first line: columns
    /// 72 wide from x 0, rows 12 high from y 320.
    UIDRef AddTable()
    {
        // Cell (0,1) holds "beta gamma"; the tests find its text start with GetCellTextRange and
        // select "gamma" as beta + 5 to beta + 10.
        const UIDRef table =
            testkit::TableFixtureBuilder({{"alpha", "beta gamma"}, {"x", "y"}}).BuildIn(story);
        InterfacePtr<ITableModel> model(table, PMIID(IID_ITABLEMODEL));
        // With no model the frame query gets kInvalidUID, and the placement below is then skipped.
        InterfacePtr<ITableFrame> laidOut(db, model ? model->GetFrameUID() : kInvalidUID, PMIID(IID_ITABLEFRAME));
        if (laidOut)
            laidOut->SetInnerToParentMatrix(PMMatrix(1, 0, 0, 1, 0, 320));
        // Building the table made undo steps, so they are cleared before the drop under test is
        // counted.
        CmdUtils::ClearHistory(db);
        return table;
    }
    /// A package item "Q": a text frame whose paragraph has the style "Quote".
    LibraryAssetID AddQuotePackage()
    {
        // Placed at x 300 to 400, y 0 to 50, away from the fixture's frames and from every probed
        // point.
        const UIDRef q = PageItemUtils::CreateTextFrame(PageItemUtils::GetDocumentRoot(db),
                                                        PMRectUtils::Make(300, 0, 400, 50), WideString("Q"), 1, 0);
        InterfacePtr<IAttrValue> before(
            static_cast<IAttrValue*>(CreateObject(ClassID(kSpaceBeforeAttrBoss), PMIID(IID_IATTRVALUE))));
        // A space-before of 7 is the style's only attribute, so "Quote" carries a value of its
        // own.
        before->SetRealValue(7);
        AttributeBossList attrs;
        attrs.ApplyAttribute(before.get());
        const UID quote = TextStyleUtils::CreateStyle(db, kParagraphStyle, PMString("Quote"), kInvalidUID, attrs);
        InterfacePtr<IHierarchy> node(q, PMIID(IID_IHIERARCHY));
        InterfacePtr<IMultiColumnTextFrame> columns(db, node->GetChildUID(0), PMIID(IID_IMULTICOLUMNTEXTFRAME));
        InterfacePtr<ITextModel> text(columns->QueryTextModel());
        // Styles the whole story, from 0 to TotalLength, through the paragraph attribute strand.
        InterfacePtr<ICommand> apply(TextStyleUtils::ApplyStyleCmd(text, 0, text->TotalLength(), quote,
                                                                   ClassID(kParaAttrStrandBoss), kFalse, kFalse, kTrue));
        EXPECT_EQ(CmdUtils::ProcessCommand(apply), kSuccess);
        InterfacePtr<ILibraryCmdUtils> cmdUtils(LibraryUtils::QueryLibraryCmdUtils());
        LibraryAssetID id = kInvalidLibraryAssetID;
        // The frame is stored in the library under the name "Q", and the new asset's ID comes back
        // through id.
        EXPECT_EQ(cmdUtils->AddPageItems(UIDList(q), library, PMString("Q"), &id), kSuccess);
        // The source frame is deleted after being stored, so RootItemCount is the same as before
        // this helper ran.
        EXPECT_EQ(PageItemUtils::DeleteItems(UIDList(q)), kSuccess);
        CmdUtils::ClearHistory(db);
        return id;
    }
    /// The name of the paragraph style at an index of the story.
    std::string ParagraphStyleAt(int32 index) const
    {
        InterfacePtr<ITextModel> text(story, PMIID(IID_ITEXTMODEL));
        InterfacePtr<IAttributeStrand> paras(
            static_cast<IAttributeStrand*>(text->QueryStrand(ClassID(kParaAttrStrandBoss), PMIID(IID_IATTRIBUTESTRAND))));
        // If the strand gives no style at that index, the result is an empty string.
        InterfacePtr<IStyleInfo> style(db, paras->GetStyleUID(index), PMIID(IID_ISTYLEINFO));
        return style ? style->GetName().GetUTF8String() : std::string();
    }
    int32 RootItemCount() const
    {
        InterfacePtr<IHierarchy> root(PageItemUtils::GetDocumentRoot(db), PMIID(IID_IHIERARCHY));
        // Counts only direct children of the document root; placed items are appended after those
        // already there, at index before + i.
        return root->GetChildCount();
    }
};

// The image and the empty frame both take a package and show cursor 1001. The frame's text refuses
// the drag unless Alt is held, and then no cursor is shown.
TEST_F(PageDropTest, CursorsOverItemsThatTakeAPackageAndAltOverOneThatDoesNot)
{
    LibraryPanels::SelectItems(library, {a});
    DragDropSession drag;
    ASSERT_TRUE(drag.Start(LibraryPanels::GetItemList(library), PMPoint()));
    EXPECT_TRUE(drag.MoveTo(At(PMPoint(250, 150)), PMPoint(250, 150)).IsAccepted()) << "the image, for its frame";
    EXPECT_EQ(Cursor(), 1001);
    EXPECT_TRUE(drag.MoveTo(At(PMPoint(50, 150)), PMPoint(50, 150)).IsAccepted());
    EXPECT_EQ(Cursor(), 1001);
    // The text of a frame takes no package by itself: only with Alt, and without a cursor of its own.
    InterfacePtr<ICursorMgr> cursor(GetExecutionContextSession(), PMIID(IID_ICURSORMGR));
    // Resets the cursor so the 0 checked below comes from hovering the text and is not the 1001
    // left by the empty frame.
    cursor->ResetCursor();
    EXPECT_FALSE(drag.MoveTo(At(PMPoint(50, 320)), PMPoint(50, 320)).IsAccepted());
    // Alt stays held for the rest of this test; TearDown clears it.
    DragDropSession::SetModifierKeys(kOptionAltKey);
    EXPECT_TRUE(drag.MoveTo(At(PMPoint(50, 320)), PMPoint(50, 320)).IsAccepted());
    EXPECT_EQ(Cursor(), 0);
    drag.Cancel();
    // Cancelling must leave no cursor behind, even though the last hover was accepted.
    EXPECT_EQ(Cursor(), 0) << "the drag's cursor ends with it";
}

TEST_F(PageDropTest, ADropOnAFrameWhileAWordIsSelectedElsewhereTagsTheFrameInOneUndoStep)
{
    LibraryPanels::SelectItems(library, {b});
    // Selects "world", characters 6 to 11 of "Hello world", in a different frame from the drop
    // target.
    ASSERT_TRUE(Selection()->SelectText(story, RangeData(6, 11)));
    DragDropSession drag;
    ASSERT_TRUE(drag.Start(LibraryPanels::GetItemList(library), PMPoint()));
    ASSERT_TRUE(drag.MoveTo(At(PMPoint(50, 150)), PMPoint(50, 150)).IsAccepted());
    ErrorCode error = kFailure;
    ASSERT_TRUE(drag.Drop(&error));
    EXPECT_EQ(error, kSuccess);
    EXPECT_EQ(TagOf(frame), std::make_pair(std::string("Packages"), std::string("B")));
    // The word's selection collapsed to its start.
    InterfacePtr<ISelectionUtils> utils(UtilsBoss::QueryUtils<ISelectionUtils>());
    InterfacePtr<IQvStylingSelectionSuite> suite(utils->QuerySuite<IQvStylingSelectionSuite>());
    RangeData range;
    ASSERT_TRUE(suite && suite->GetTextSelection(range));
    // After the drop the text selection is an insertion point at 6, the start of the former
    // selection.
    EXPECT_EQ(range.Start(), 6);
    EXPECT_TRUE(range.IsInsertionPoint());

    // Tagging the frame and collapsing the selection together make a single undo step, and undoing
    // it removes the tag.
    EXPECT_EQ(CmdUtils::CountUndoSteps(db), 1);
    ASSERT_EQ(CmdUtils::Undo(db), kSuccess);
    EXPECT_EQ(TagOf(frame), std::make_pair(std::string(), std::string()));
}

TEST_F(PageDropTest, WithAltThePackagesArePlacedTaggedAtTheDropPointInOneUndoStep)
{
    // Two packages are placed in this order, so the new root children are expected to be tagged
    // "C" and then "A".
    LibraryPanels::SelectItems(library, {c, a});
    ASSERT_TRUE(Selection()->SelectText(story, RangeData(0, 5)));
    const int32 before = RootItemCount();
    // (120, 330) lies in the text frame; with Alt held the drop places the packages there rather
    // than styling the text.
    const PMPoint point(120, 330);
    EXPECT_EQ(AltDrop(point), kSuccess);

    ASSERT_EQ(RootItemCount(), before + 2);
    InterfacePtr<IHierarchy> root(PageItemUtils::GetDocumentRoot(db), PMIID(IID_IHIERARCHY));
    InterfacePtr<IGeometryUtils> geometry(UtilsBoss::QueryUtils<IGeometryUtils>());
    const char* names[] = {"C", "A"};
    for (int32 i = 0; i < 2; ++i) {
        const UIDRef placed(db, root->GetChildUID(before + i));
        EXPECT_EQ(TagOf(placed), std::make_pair(std::string("Packages"), std::string(names[i])));
        PMRect bounds;
        ASSERT_TRUE(geometry->GetBounds(placed, &bounds));
        // Each placed item is centred on the drop point, so the two items overlap.
        EXPECT_EQ(PMRectUtils::GetCenter(bounds), point);
    }
    InterfacePtr<ISelectionUtils> utils(UtilsBoss::QueryUtils<ISelectionUtils>());
    InterfacePtr<IQvStylingSelectionSuite> suite(utils->QuerySuite<IQvStylingSelectionSuite>());
    RangeData range;
    // Placing with Alt clears the text selection made before the drag.
    EXPECT_FALSE(suite && suite->GetTextSelection(range)) << "the selection was cleared";

    EXPECT_EQ(CmdUtils::CountUndoSteps(db), 1);
    ASSERT_EQ(CmdUtils::Undo(db), kSuccess);
    EXPECT_EQ(RootItemCount(), before);
}

TEST_F(PageDropTest, WithAltAPlacementThatFailsIsTheDropsErrorAndNothingIsPlaced)
{
    LibraryPanels::SelectItems(library, {b, a, c});
    const int32 before = RootItemCount();
    // Armed with 2, the fault hits the second placement of b, a, c; the error it injects becomes
    // the drop's error.
    testkit::FaultInjector fault(ClassID(kPlaceLibraryItemsCmdBoss), 2, kLibraryAssetNotFoundError);
    EXPECT_EQ(AltDrop(PMPoint(120, 330)), ErrorCode(kLibraryAssetNotFoundError));
    EXPECT_EQ(fault.Seen(), 2) << "the third item is not tried";
    // The placing is one step, taken back whole: the first item placed is gone with its tag.
    EXPECT_EQ(RootItemCount(), before);
    EXPECT_EQ(CmdUtils::CountUndoSteps(db), 0);
}

TEST_F(PageDropTest, AnApplicationThatFailsIsTheDropsErrorAndChangesNothing)
{
    const UIDRef table = AddTable();
    InterfacePtr<ITableModel> model(table, PMIID(IID_ITABLEMODEL));
    const UIDRef tableFrame(db, model->GetFrameUID());
    int32 beta = 0;
    // beta receives the offset in the story where cell (0,1)'s text starts.
    ASSERT_TRUE(TableUtils::GetCellTextRange(table, GridAddress(0, 1), &beta, nullptr));
    const int32 items = RootItemCount();
    LibraryPanels::SelectItems(library, {a});
    // What is selected before each drop; the case chooses the drop target: the empty frame, the
    // first cell, or the selected word "gamma".
    enum Selected { kNothing, kFirstCell, kWordInCell };
    const struct
    {
        Selected selected;
        PMPoint at;
        ClassID failing;
        ErrorCode injected, expected;
        const char* what;
    } cases[] = {
        {kNothing, PMPoint(50, 150), ClassID(kQvStyling_PassElementStyleCmdBoss), kGraphicAttrError, kFailure,
         "the frame's pass fails: the engine's own error"},
        {kNothing, PMPoint(50, 150), ClassID(kDeleteCmdBoss), kItemLockedError, kItemLockedError,
         "the source's delete fails, which the engine does not look at: the host takes the application back"},
        {kFirstCell, PMPoint(10, 322), ClassID(kPassTableStylesCmdBoss), kTableAreaError, kFailure,
         "the selected cells' table pass fails"},
        {kWordInCell, PMPoint(72 + 7 * 6 + 1, 322), ClassID(kPlaceLibraryItemsCmdBoss), kLibraryAssetNotFoundError,
         kSuccess, "placing for selected text fails: that application ends normally, having placed nothing"},
        {kWordInCell, PMPoint(72 + 7 * 6 + 1, 322), ClassID(kRemoveTextAttrCmdBoss), kStyleError, kStyleError,
         "clearing the conditions of the source's text fails: the host takes the application to the text back"},
    };
    // The selection is set again on every case, so each drop starts from the state its case names
    // and not from what an earlier case left behind.
    for (const auto& c : cases) {
        if (c.selected == kFirstCell)
            ASSERT_TRUE(Selection()->SelectTableCells(table, GridArea(0, 0, 1, 1)));
        else if (c.selected == kWordInCell)
            ASSERT_TRUE(Selection()->SelectText(story, RangeData(beta + 5, beta + 10)));
        else
            Selection()->DeselectAll(nullptr);
        // The style is taken before the fault is armed, so a change made by a partly run
        // application would show as a difference.
        const std::string style = ParagraphStyleAt(beta);
        // Armed with 1, the first command of the failing class fails; Fired confirms that the drop
        // reached it.
        testkit::FaultInjector fault(c.failing, 1, c.injected);
        EXPECT_EQ(DropAt(c.at), c.expected) << c.what;
        EXPECT_TRUE(fault.Fired()) << c.what;
        EXPECT_EQ(TagOf(frame), std::make_pair(std::string(), std::string())) << c.what;
        EXPECT_EQ(TagOf(tableFrame), std::make_pair(std::string(), std::string())) << c.what;
        EXPECT_EQ(ParagraphStyleAt(beta), style) << c.what;
        // Covers deletion of the placed source: a failed application must not leave the package's
        // items on the root.
        EXPECT_EQ(RootItemCount(), items) << c.what << ": no source left";
        // A failed drop leaves no undo step; any partial change has been rolled back.
        EXPECT_EQ(CmdUtils::CountUndoSteps(db), 0) << c.what;
    }
}

TEST_F(PageDropTest, CursorsOverAnImageATableAndSelectedTextInTheTable)
{
    const UIDRef table = AddTable();
    int32 beta = 0;
    // Offset of "beta gamma" in the story; beta + 5 to beta + 10 is "gamma".
    ASSERT_TRUE(TableUtils::GetCellTextRange(table, GridAddress(0, 1), &beta, nullptr));
    // "gamma" of "beta gamma" is selected.
    ASSERT_TRUE(Selection()->SelectText(story, RangeData(beta + 5, beta + 10)));
    LibraryPanels::SelectItems(library, {a});
    DragDropSession drag;
    // One drag is moved over every case in turn, so acceptance and cursor are judged for each
    // hover within a single session.
    ASSERT_TRUE(drag.Start(LibraryPanels::GetItemList(library), PMPoint()));
    // The x values take each character as 6 wide: 72 + 7 * 6 + 1 = 115 falls on character 7 of
    // "beta gamma", inside "gamma", while 72 + 1 = 73 falls on "beta". y 322 is row 0 and 334 is
    // row 1.
    const struct
    {
        PMPoint at;
        int32 cursor;
        const char* what;
    } cases[] = {
        {PMPoint(250, 150), 1001, "the image, for its frame"},
        {PMPoint(10, 322), 1002, "a cell without selected text"},
        {PMPoint(72 + 7 * 6 + 1, 322), 1001, "the selected word: its text frame takes the package"},
        {PMPoint(72 + 1, 322), 1002, "the cell's word before the selection"},
        {PMPoint(72 + 1, 334), 1002, "the row below"},
    };
    for (const auto& c : cases) {
        InterfacePtr<ICursorMgr> cursor(GetExecutionContextSession(), PMIID(IID_ICURSORMGR));
        // Resetting before each move makes the cursor read after it come from that hover alone.
        cursor->ResetCursor();
        EXPECT_TRUE(drag.MoveTo(At(c.at), c.at).IsAccepted()) << c.what;
        EXPECT_EQ(Cursor(), c.cursor) << c.what;
    }
    drag.Cancel();
}

TEST_F(PageDropTest, ADropOnSelectedTextInATableStylesThatTextOnlyInOneUndoStep)
{
    const UIDRef table = AddTable();
    const LibraryAssetID quote = AddQuotePackage();
    int32 alpha = 0, beta = 0, y = 0;
    ASSERT_TRUE(TableUtils::GetCellTextRange(table, GridAddress(0, 0), &alpha, nullptr));
    ASSERT_TRUE(TableUtils::GetCellTextRange(table, GridAddress(0, 1), &beta, nullptr));
    ASSERT_TRUE(TableUtils::GetCellTextRange(table, GridAddress(1, 1), &y, nullptr));
    InterfacePtr<ITextModel> text(story, PMIID(IID_ITEXTMODEL));
    // Where the frame's own text "Hello world" begins, as opposed to the cells' text, which lives
    // in the same story.
    const int32 own = text->GetPrimaryStoryThreadStart();
    const std::string plain = ParagraphStyleAt(beta);
    // The style must differ from "Quote" beforehand, or the check after the drop would prove
    // nothing.
    ASSERT_NE(plain, "Quote");

    ASSERT_TRUE(Selection()->SelectText(story, RangeData(beta + 5, beta + 10)));
    LibraryPanels::SelectItems(library, {quote});
    DragDropSession drag;
    ASSERT_TRUE(drag.Start(LibraryPanels::GetItemList(library), PMPoint()));
    // 115 falls inside "gamma" in cell (0,1), row 0; see the cursor test for the arithmetic.
    const PMPoint word(72 + 7 * 6 + 1, 322);
    ASSERT_TRUE(drag.MoveTo(At(word), word).IsAccepted());
    ErrorCode error = kFailure;
    ASSERT_TRUE(drag.Drop(&error));
    EXPECT_EQ(error, kSuccess);

    // Only the paragraph holding the selection takes the style; the other cell, the other row and
    // the frame's own text keep their style.
    EXPECT_EQ(ParagraphStyleAt(beta), "Quote") << "the selected text's paragraph";
    EXPECT_EQ(ParagraphStyleAt(alpha), plain) << "another cell";
    EXPECT_EQ(ParagraphStyleAt(y), plain) << "another row";
    EXPECT_EQ(ParagraphStyleAt(own), plain) << "the frame's own text";
    EXPECT_EQ(TagOf(textFrame), std::make_pair(std::string(), std::string())) << "no page item is tagged";
    InterfacePtr<ITableModel> model(table, PMIID(IID_ITABLEMODEL));
    EXPECT_EQ(TagOf(UIDRef(db, model->GetFrameUID())), std::make_pair(std::string(), std::string()));

    // The style change is one undo step, and undoing it restores the original style.
    EXPECT_EQ(CmdUtils::CountUndoSteps(db), 1);
    ASSERT_EQ(CmdUtils::Undo(db), kSuccess);
    EXPECT_EQ(ParagraphStyleAt(beta), plain);
}

TEST_F(PageDropTest, ADropOnATableAwayFromTheSelectedTextGoesToTheTableFrameAndLeavesTheSelectedTextAlone)
{
    const UIDRef table = AddTable();
    const LibraryAssetID quote = AddQuotePackage();
    int32 beta = 0;
    ASSERT_TRUE(TableUtils::GetCellTextRange(table, GridAddress(0, 1), &beta, nullptr));
    const std::string plain = ParagraphStyleAt(beta);
    ASSERT_TRUE(Selection()->SelectText(story, RangeData(beta + 5, beta + 10)));
    LibraryPanels::SelectItems(library, {quote});
    DragDropSession drag;
    ASSERT_TRUE(drag.Start(LibraryPanels::GetItemList(library), PMPoint()));
    const PMPoint beside(72 + 1, 322); // "beta", before the selected word
    ASSERT_TRUE(drag.MoveTo(At(beside), beside).IsAccepted());
    // The same cursor the cursor test expects over a cell's unselected word, meaning the table
    // frame is the target.
    EXPECT_EQ(Cursor(), 1002);
    ErrorCode error = kFailure;
    ASSERT_TRUE(drag.Drop(&error));
    EXPECT_EQ(error, kSuccess);
    // The drop goes to the table frame, so the selected word's paragraph keeps its style.
    EXPECT_EQ(ParagraphStyleAt(beta), plain);
}

TEST_F(PageDropTest, TheSelectionSuiteFindsPointsOverTheSelectedText)
{
    const UIDRef table = AddTable();
    InterfacePtr<ITextModel> text(story, PMIID(IID_ITEXTMODEL));
    const int32 own = text->GetPrimaryStoryThreadStart(); // "Hello world" from the frame's top left
    int32 beta = 0;
    ASSERT_TRUE(TableUtils::GetCellTextRange(table, GridAddress(0, 1), &beta, nullptr));
    InterfacePtr<IHierarchy> node(textFrame, PMIID(IID_IHIERARCHY));
    // The multi-column item is the one IsPointInText answers for; the text frame itself gives
    // false in the fourth case.
    const UIDRef columns(db, node->GetChildUID(0));
    InterfacePtr<ISelectionUtils> utils(UtilsBoss::QueryUtils<ISelectionUtils>());
    InterfacePtr<IQvStylingSelectionSuite> suite(utils->QuerySuite<IQvStylingSelectionSuite>());
    ASSERT_TRUE(suite);

    // The x values take each character as 6 wide: 6 * 6 + 1 = 37 is inside "world", which begins
    // at character 6, and 11 * 6 + 1 = 67 is past the 11 characters of the line; y 301 is the
    // frame's first line.
    const struct
    {
        RangeData selected;
        UIDRef item;
        PMPoint at;
        bool inside;
        const char* what;
    } cases[] = {
        {RangeData(own + 6, own + 11), columns, PMPoint(6 * 6 + 1, 301), true, "\"world\""},
        {RangeData(own + 6, own + 11), columns, PMPoint(1, 301), false, "\"Hello\", outside the selection"},
        {RangeData(own + 6, own + 11), columns, PMPoint(11 * 6 + 1, 301), false, "after the line's end"},
        {RangeData(own + 6, own + 11), textFrame, PMPoint(6 * 6 + 1, 301), false, "not the multi-column item"},
        {RangeData(own + 6, own + 11), columns, PMPoint(72 + 7 * 6 + 1, 322), false, "a cell's text"},
        {RangeData(beta + 5, beta + 10), columns, PMPoint(72 + 7 * 6 + 1, 322), true, "the selected word of a cell"},
        {RangeData(beta + 5, beta + 10), columns, PMPoint(72 + 1, 322), false, "the cell's other word"},
    };
    for (const auto& c : cases) {
        // The selection is set before each query, since the answer depends on both the point and
        // the current selection.
        ASSERT_TRUE(Selection()->SelectText(story, c.selected));
        EXPECT_EQ(suite->IsPointInText(c.item, c.at) != 0, c.inside) << c.what;
    }
    // Another story's frame is never over the selection.
    const UIDRef other = PageItemUtils::CreateTextFrame(PageItemUtils::GetDocumentRoot(db),
                                                        PMRectUtils::Make(0, 400, 200, 450), WideString("Hello world"), 1, 0);
    InterfacePtr<IHierarchy> otherNode(other, PMIID(IID_IHIERARCHY));
    ASSERT_TRUE(Selection()->SelectText(story, RangeData(own, own + 11)));
    // Both stories hold "Hello world", and (1, 401) lies over the other frame's first character,
    // so only which story the frame shows decides the answer.
    EXPECT_FALSE(suite->IsPointInText(UIDRef(db, otherNode->GetChildUID(0)), PMPoint(1, 401)));
    // Nor is any point when nothing is selected.
    Selection()->DeselectAll(nullptr);
    // (1, 301) is the first character of "Hello" and would be inside a selection of the whole
    // line; with nothing selected it is not.
    EXPECT_FALSE(suite->IsPointInText(columns, PMPoint(1, 301)));
}

TEST_F(PageDropTest, BadDropsAreRefusedAndChangeNothing)
{
    // A table is added so the locked-story case can also probe a cell at (10, 322).
    AddTable();
    const int32 itemsBefore = RootItemCount();
    // A plain library's item offers no package.
    LibraryPanels::SelectItems(second, {far});
    {
        DragDropSession drag;
        ASSERT_TRUE(drag.Start(LibraryPanels::GetItemList(second), PMPoint()));
        EXPECT_FALSE(drag.MoveTo(At(PMPoint(50, 150)), PMPoint(50, 150)).IsAccepted());
        // Alt stays held for the remaining drags of this test, so the locked-story case below is
        // also tried with Alt.
        DragDropSession::SetModifierKeys(kOptionAltKey);
        EXPECT_FALSE(drag.MoveTo(At(PMPoint(50, 320)), PMPoint(50, 320)).IsAccepted());
        EXPECT_FALSE(drag.Drop());
    }
    // Dragged page items are no package either.
    {
        DragDropSession drag;
        // Starts from the image frame's own position, dragging a page item instead of a library
        // item.
        ASSERT_TRUE(drag.StartWithPageItems(UIDList(imageFrame), PMPoint(250, 150)));
        EXPECT_FALSE(drag.MoveTo(At(PMPoint(50, 150)), PMPoint(50, 150)).IsAccepted());
        EXPECT_FALSE(drag.Drop());
    }
    // A text frame whose story is locked takes no package, not even with Alt.
    {
        InterfacePtr<IItemLockData> lock(story, PMIID(IID_IITEMLOCKDATA));
        ASSERT_TRUE(lock);
        // Locks the story, not the frame, so the frame's text and the table inside the story both
        // refuse, while the empty frame still accepts.
        lock->SetAttributeLock(kTrue);
        LibraryPanels::SelectItems(library, {a});
        DragDropSession drag;
        ASSERT_TRUE(drag.Start(LibraryPanels::GetItemList(library), PMPoint()));
        EXPECT_TRUE(drag.MoveTo(At(PMPoint(50, 150)), PMPoint(50, 150)).IsAccepted()) << "an unlocked frame";
        // y 305 is the frame's own first line, above the table at 320.
        EXPECT_FALSE(drag.MoveTo(At(PMPoint(50, 305)), PMPoint(50, 305)).IsAccepted());
        EXPECT_FALSE(drag.MoveTo(At(PMPoint(10, 322)), PMPoint(10, 322)).IsAccepted()) << "a table in that story";
        EXPECT_FALSE(drag.Drop());
        // The lock is lifted again so the document is back to its starting state for the checks
        // below.
        lock->SetAttributeLock(kFalse);
    }
    EXPECT_EQ(CmdUtils::CountUndoSteps(db), 0);
    EXPECT_EQ(TagOf(frame), std::make_pair(std::string(), std::string()));
    EXPECT_EQ(RootItemCount(), itemsBefore) << "nothing placed";

    // With no document open there is no page item to drop on.
    DocumentUtils::CloseDocument(doc);
    // The fixture's document handle is dropped as well as the document being closed, so nothing
    // later refers to the closed document.
    doc.reset();
    LibraryPanels::SelectItems(library, {a});
    DragDropSession drag;
    ASSERT_TRUE(drag.Start(LibraryPanels::GetItemList(library), PMPoint()));
    // With no document there is no hit test, so a null target is passed; the drag must refuse it,
    // and the drop must fail.
    EXPECT_FALSE(drag.MoveTo(nullptr, PMPoint(50, 150)).IsAccepted());
    EXPECT_FALSE(drag.Drop());
}

} // namespace
