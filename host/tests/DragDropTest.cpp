/*
 * Exercises drag and drop into library panels, library item updates that survive a reopen, and the
 * hit tests that map a point to a page item or to a text index. The DragDropTest fixture gives
 * each test a temp folder for library files, a running host, the library manager and command
 * helpers, and a new document whose root receives every page item the tests create. A drag runs
 * through DragDropSession in a fixed order: Start or StartWithPageItems, then MoveTo over
 * candidate targets, whose result says whether that target accepts, then Drop. Text hit tests lay
 * stories out with fixed metrics that TextMetrics derives from the paragraph style at the story
 * start.
 */
#include "AttributeClassIDs.h"
#include "BossObject.h"
#include "CDragDropTargetFlavorHelper.h"
#include "CmdUtils.h"
#include "DocumentUtils.h"
#include "DragDropSession.h"
#include "HostFactories.h"
#include "ICursorMgr.h"
#include "IControlView.h"
#include "IDataExchangeHandler.h"
#include "IDocument.h"
#include "IDragDropController.h"
#include "IFlavorData.h"
#include "IKeyboardState.h"
#include "ILibrary.h"
#include "ILibraryAsset.h"
#include "ILibraryItemName.h"
#include "ILibraryItems.h"
#include "ILibrarySource.h"
#include "ILibraryState.h"
#include "ISession.h"
#include "InterfacePtr.h"
#include "LibraryUtils.h"
#include "PageItemUtils.h"
#include "PersistUtils.h"
#include "TableFixture.h"
#include "TextHitTest.h"
#include "TextIDs.h"
#include "TextStyleUtils.h"
#include "TableUtils.h"
#include "ITextModelCmds.h"
#include "ITextModel.h"
#include "ITableModel.h"
#include "ITableFrame.h"
#include "IMultiColumnTextFrame.h"
#include "IHierarchy.h"
#include "IAttrValue.h"
#include "AttributeBossList.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

namespace {

// Builds a rectangle from its edges in left, top, right, bottom order, so Rect(60, 0, 90, 50) is
// 30 wide and 50 high.
PMRect Rect(PMReal l, PMReal t, PMReal r, PMReal b)
{
    PMRect rect;
    rect.left = l;
    rect.top = t;
    rect.right = r;
    rect.bottom = b;
    return rect;
}

class DragDropTest : public ::testing::Test
{
protected:
    // Holds the library files MakeLibrary creates; members initialise in declaration order, so the
    // folder and the host exist before the manager, the helpers and the document are queried
    // below.
    testkit::TempFolder temp{"dragdrop"};
    testkit::ScopedHost host;
    InterfacePtr<ILibraryManager> manager{LibraryUtils::QueryLibraryManager()};
    InterfacePtr<ILibraryCmdUtils> utils{LibraryUtils::QueryLibraryCmdUtils()};
    InterfacePtr<IDocument> doc{DocumentUtils::NewDocument(PMString("Layout"))};
    // db is read from doc, and root from db, which works only because both are declared after doc;
    // moving them above it would read an unset document.
    IDataBase* db = ::GetDataBase(doc);
    UIDRef root = PageItemUtils::GetDocumentRoot(db);

    // Modifier keys live on the drag session, not on a test, so they are cleared here or a key set
    // in one test would still read as pressed in the next; the document is closed while the host
    // member is still alive, since the destructor body runs before members are destroyed.
    ~DragDropTest() override
    {
        DragDropSession::SetModifierKeys(0);
        DocumentUtils::CloseDocument(doc);
    }

    // Creates a library file named name in the temp folder; when creation fails the expectation
    // records it and the returned pointer wraps the null that made was left at.
    InterfacePtr<ILibrary> MakeLibrary(const std::string& name)
    {
        ILibrary* made = nullptr;
        EXPECT_EQ(manager->CreateLibrary(IDFile(temp.File(name)), &made), kSuccess);
        return InterfacePtr<ILibrary>(made);
    }

    LibraryAssetID AddFrame(ILibrary* library, const char* name)
    {
        // The frame exists only to be copied into the library: it is added as an item named name
        // and then deleted, so the library item outlives its source and the document is left as it
        // was.
        const UIDRef frame = PageItemUtils::CreateEmptyFrame(root, Rect(0, 0, 10, 10));
        // Stays kInvalidLibraryAssetID if AddPageItems does not write an ID.
        LibraryAssetID id = kInvalidLibraryAssetID;
        EXPECT_EQ(utils->AddPageItems(UIDList(frame), library, PMString(name), &id), kSuccess);
        PageItemUtils::DeleteItems(UIDList(frame));
        return id;
    }

    // Lists item names as UTF-8 in the order GetNthItemID walks them, so a test can compare a
    // library's contents with one vector equality.
    static std::vector<std::string> Names(ILibrary* library)
    {
        InterfacePtr<ILibraryItems> items(library, PMIID(IID_ILIBRARYITEMS));
        std::vector<std::string> out;
        for (int32 i = 0; i < items->CountItems(); ++i) {
            InterfacePtr<IPMUnknown> item(items->QueryItem(items->GetNthItemID(i)));
            InterfacePtr<ILibraryItemName> name(item, PMIID(IID_ILIBRARYITEMNAME));
            out.push_back(name->GetName().GetUTF8String());
        }
        return out;
    }
};

TEST_F(DragDropTest, FlavorsOfTheDraggedObjectsAnswerForAllOrAny)
{
    // With no dragged objects, asking whether all of them carry a flavor answers no.
    const DataObjectIterator none;
    EXPECT_EQ(none.FlavorExistsWithPriorityInAllObjects(kPageItemFlavor).fCanDo, 0);
    // Two objects: the first carries only the page-item flavor, the second carries 0x7366 as well.
    // The page-item flavor is in both, so the all-objects query accepts; 0x7366 is in one of the
    // two, so that query refuses with fObjectCount 1, while the any-object query still finds it.
    const DataObjectIterator mixed({{kPageItemFlavor}, {0x7366, kPageItemFlavor}});
    EXPECT_NE(mixed.FlavorExistsWithPriorityInAllObjects(kPageItemFlavor).fCanDo, 0);
    EXPECT_EQ(mixed.FlavorExistsWithPriorityInAllObjects(0x7366).fCanDo, 0);
    EXPECT_EQ(mixed.FlavorExistsWithPriorityInAllObjects(0x7366).fObjectCount, 1);
    EXPECT_TRUE(mixed.FlavorExistsInAnyObject(0x7366));
}

TEST_F(DragDropTest, ModifierKeysAndCursorLiveOnTheSession)
{
    EXPECT_FALSE(IsOptionAltKeyPressed());
    // SetModifierKeys replaces the whole set rather than adding to it: after kShiftKey alone, the
    // Alt key reads as released.
    DragDropSession::SetModifierKeys(kOptionAltKey | kShiftKey);
    EXPECT_TRUE(IsOptionAltKeyPressed());
    EXPECT_TRUE(IsShiftKeyPressed());
    DragDropSession::SetModifierKeys(kShiftKey);
    EXPECT_FALSE(IsOptionAltKeyPressed());

    InterfacePtr<ICursorMgr> cursor(GetExecutionContextSession(), PMIID(IID_ICURSORMGR));
    ASSERT_TRUE(cursor);
    // Before any SetCursor, GetCursor answers false. After it, GetCursor fills the passed spec, so
    // fID changes from 1002 to the 1001 just set, and the manager counts one change.
    RsrcSpec spec(PMLocaleId(), PluginID(0x49640), kCursorRsrcType, 1002);
    EXPECT_FALSE(cursor->GetCursor(spec));
    cursor->SetCursor(RsrcSpec(PMLocaleId(), PluginID(0x49640), kCursorRsrcType, 1001));
    ASSERT_TRUE(cursor->GetCursor(spec));
    EXPECT_EQ(spec.fID, 1001);
    EXPECT_EQ(cursor->CountCursorChanges(), 1);
}

TEST_F(DragDropTest, PageItemsDroppedOnALibraryPanelBecomeOneItem)
{
    InterfacePtr<ILibrary> library = MakeLibrary("Kit.pglb");
    ASSERT_TRUE(LibraryPanels::GetItemList(library));
    const UIDRef a = PageItemUtils::CreateEmptyFrame(root, Rect(0, 0, 50, 50));
    const UIDRef b = PageItemUtils::CreateEmptyFrame(root, Rect(60, 0, 90, 50));
    UIDList both(db);
    both.Append(a.GetUID());
    both.Append(b.GetUID());

    DragDropSession drag;
    // Two frames picked up together are offered through one source handler in the page-item
    // flavor.
    ASSERT_TRUE(drag.StartWithPageItems(both, PMPoint(10, 10)));
    InterfacePtr<IDataExchangeHandler> handler(drag.GetController()->QuerySourceHandler());
    ASSERT_TRUE(handler);
    EXPECT_EQ(handler->GetFlavor(), kPageItemFlavor);
    EXPECT_FALSE(handler->IsEmpty());
    // Over nothing and over a page item nothing takes page items.
    EXPECT_FALSE(drag.MoveTo(nullptr, PMPoint(0, 0)).IsAccepted());
    InterfacePtr<IPMUnknown> item(a, PMIID(IID_IDRAGDROPTARGET));
    EXPECT_FALSE(drag.MoveTo(item, PMPoint(10, 10)).IsAccepted());
    // Only the library panel's item list accepts. The drop turns both frames into a single library
    // item under the default name.
    EXPECT_TRUE(drag.MoveTo(LibraryPanels::GetItemList(library), PMPoint(0, 0)).IsAccepted());
    ErrorCode error = kFailure;
    // error starts at kFailure, so a drop that never writes it cannot pass; a successful Drop also
    // ends the drag.
    ASSERT_TRUE(drag.Drop(&error));
    EXPECT_EQ(error, kSuccess);
    EXPECT_FALSE(drag.IsDragging());
    EXPECT_EQ(Names(library), std::vector<std::string>{"Untitled"});
}

TEST_F(DragDropTest, LibraryItemsGoToAnotherPanelButNotBackToTheirOwn)
{
    InterfacePtr<ILibrary> from = MakeLibrary("From.pglb");
    InterfacePtr<ILibrary> to = MakeLibrary("To.pglb");
    const LibraryAssetID card = AddFrame(from, "Card");
    AddFrame(from, "Other");
    // Only card is selected, so only card is dragged and Other stays behind.
    LibraryPanels::SelectItems(from, {card, 999}); // an ID the library does not hold is passed over
    // Taken before the drag so the final check can tell whether the drag kept a reference to the
    // source library.
    const int32 fromRefs = BossObject::FromInterface(from)->RefCount();

    DragDropSession drag;
    ASSERT_TRUE(drag.Start(LibraryPanels::GetItemList(from), PMPoint(0, 0)));
    InterfacePtr<IDataExchangeHandler> handler(drag.GetController()->QuerySourceHandler());
    InterfacePtr<ILibrarySource> source(handler, PMIID(IID_ILIBRARYSOURCE));
    ASSERT_TRUE(source);
    EXPECT_EQ(source->GetItemIDs(), K2Vector<LibraryAssetID>{card});
    // A panel refuses items being dragged out of its own library.
    EXPECT_FALSE(drag.MoveTo(LibraryPanels::GetItemList(from), PMPoint(0, 0)).IsAccepted());
    EXPECT_FALSE(drag.Drop()); // dropped where nothing takes it: nothing changes
    EXPECT_EQ(Names(from), (std::vector<std::string>{"Card", "Other"}));

    // A refused drop leaves the session ready for a new Start.
    ASSERT_TRUE(drag.Start(LibraryPanels::GetItemList(from), PMPoint(0, 0)));
    EXPECT_TRUE(drag.MoveTo(LibraryPanels::GetItemList(to), PMPoint(0, 0)).IsAccepted());
    ErrorCode error = kFailure;
    ASSERT_TRUE(drag.Drop(&error));
    EXPECT_EQ(error, kSuccess);
    EXPECT_EQ(Names(to), std::vector<std::string>{"Card"});
    // Both interfaces came from the drag's source handler, so they are released before the count
    // is compared; only references kept elsewhere then change it.
    handler.reset();
    source.reset();
    EXPECT_EQ(BossObject::FromInterface(from)->RefCount(), fromRefs) << "the drag hands back its source library";
}

TEST_F(DragDropTest, AReadOnlyOrClosedLibraryTakesNoDrop)
{
    InterfacePtr<ILibrary> library = MakeLibrary("Kit.pglb");
    InterfacePtr<ILibraryState> state(library, PMIID(IID_ILIBRARYSTATE));
    ASSERT_TRUE(state);
    EXPECT_TRUE(state->CanChangeItems());
    // Fetched before the library turns read-only; the MoveTo below checks that the read-only state
    // alone makes the panel refuse page items.
    IControlView* list = LibraryPanels::GetItemList(library);
    library->SetReadOnly(kTrue);
    EXPECT_FALSE(state->CanChangeItems());
    DragDropSession drag;
    ASSERT_TRUE(drag.StartWithPageItems(UIDList(PageItemUtils::CreateEmptyFrame(root, Rect(0, 0, 5, 5))), PMPoint()));
    EXPECT_FALSE(drag.MoveTo(list, PMPoint()).IsAccepted());
    // Read-only is lifted before closing, so CanChangeItems answering false afterwards comes from
    // the close alone.
    library->SetReadOnly(kFalse);
    ASSERT_EQ(manager->CloseLibrary(library), kSuccess);
    EXPECT_FALSE(state->CanChangeItems());
}

TEST_F(DragDropTest, HitTestingFindsTheFrontmostDeepestItem)
{
    // The image frame is created later and overlaps the back frame from 50 to 100 on both axes, so
    // (60, 60) lies in both frames while (10, 10) lies in the back frame only.
    const UIDRef back = PageItemUtils::CreateEmptyFrame(root, Rect(0, 0, 100, 100));
    const UIDRef image = PageItemUtils::CreateImageFrame(root, Rect(50, 50, 150, 150), PMString("p.png"), 10, 10);
    EXPECT_EQ(PageItemHitTest::FindPageItemAt(db, PMPoint(10, 10)), back);
    // The point is in both frames; the frontmost one wins and the search descends into it, so the
    // result is neither frame handle.
    const UIDRef hit = PageItemHitTest::FindPageItemAt(db, PMPoint(60, 60));
    ASSERT_TRUE(hit.GetDataBase());
    EXPECT_NE(hit, back);
    EXPECT_NE(hit, image); // the image item inside the front frame
    // A point off every item gives a UIDRef with no database.
    EXPECT_FALSE(PageItemHitTest::FindPageItemAt(db, PMPoint(500, 500)).GetDataBase());
}

} // namespace

namespace {

TEST_F(DragDropTest, AnUpdatedItemIsSavedWithItsLibrary)
{
    InterfacePtr<ILibrary> library = MakeLibrary("Kit.pglb");
    InterfacePtr<ILibrary> other = MakeLibrary("Other.pglb");
    const LibraryAssetID id = AddFrame(library, "Old");
    InterfacePtr<ILibraryItems> items(library, PMIID(IID_ILIBRARYITEMS));
    InterfacePtr<ILibraryAsset> asset(InterfacePtr<IPMUnknown>(items->QueryItem(id)), PMIID(IID_ILIBRARYASSET));
    // Compared around IsEditable so that asking leaves no extra reference on the library.
    const int32 libraryRefs = BossObject::FromInterface(library)->RefCount();
    ASSERT_TRUE(asset->IsEditable());
    EXPECT_EQ(BossObject::FromInterface(library)->RefCount(), libraryRefs);
    asset->Changed();
    InterfacePtr<ILibraryItemName> name(asset, PMIID(IID_ILIBRARYITEMNAME));
    name->SetName(PMString("New"));
    InterfacePtr<ILibraryItems> otherItems(other, PMIID(IID_ILIBRARYITEMS));
    // UpdateItem checks that the asset belongs to the library it is called on: the other library
    // does not hold it and says so, while its own library accepts the rename.
    EXPECT_EQ(otherItems->UpdateItem(asset, kTrue, 0), kLibraryAssetNotFoundError);
    ASSERT_EQ(items->UpdateItem(asset, kTrue, 0), kSuccess);

    // Reopened, the library holds the new name.
    const IDFile file = library->GetSysFile();
    // Every interface reached through the library is released, and the file is remembered, before
    // CloseLibrary, so nothing of the library is still held when it closes and the reopen reads
    // from the file.
    asset.reset();
    name.reset();
    items.reset();
    ASSERT_EQ(manager->CloseLibrary(library), kSuccess);
    library.reset();
    ILibrary* reopened = nullptr;
    ASSERT_EQ(manager->OpenLibrary(file, &reopened), kSuccess);
    InterfacePtr<ILibrary> again(reopened);
    EXPECT_EQ(Names(again), std::vector<std::string>{"New"});

    // Setting read-only after opening makes the asset uneditable and makes UpdateItem fail with
    // the read-only code rather than not-found.
    again->SetReadOnly(kTrue);
    InterfacePtr<ILibraryItems> againItems(again, PMIID(IID_ILIBRARYITEMS));
    InterfacePtr<ILibraryAsset> againAsset(InterfacePtr<IPMUnknown>(againItems->QueryItem(againItems->GetNthItemID(0))),
                                           PMIID(IID_ILIBRARYASSET));
    EXPECT_FALSE(againAsset->IsEditable());
    EXPECT_EQ(againItems->UpdateItem(againAsset, kFalse, 0), kLibraryReadOnlyError);
}

} // namespace

namespace {

TEST_F(DragDropTest, TextHitTestingLaysTheStoryOutWithTheFixedMetrics)
{
    // Plain text: 12 pt, lines 14.4 high, characters 6 wide.
    const PMReal kAdvance = 6, kLine = 14.4;
    // Ten characters a line: "Hello worl", "d" and its paragraph end, then "AB".
    const UIDRef frame = PageItemUtils::CreateTextFrame(root, Rect(100, 200, 100 + 10 * kAdvance, 200 + 5 * kLine),
                                                        WideString("Hello world\rAB"), 1, 0);
    // Centre of the character cell at column and line; for example cell(4, 0) is (127, 207.2) and
    // cell(0, 2) is (103, 236).
    const auto cell = [&](int32 column, int32 line) {
        return PMPoint(100 + (column + 0.5) * kAdvance, 200 + (line + 0.5) * kLine);
    };
    const struct
    {
        int32 column, line, index;
    } hits[] = {{0, 0, 0}, {4, 0, 4}, {9, 0, 9}, {0, 1, 10}, {1, 1, 11}, {0, 2, 12}, {1, 2, 13}};
    for (const auto& h : hits) {
        int32 index = -1;
        EXPECT_TRUE(TextHitTest::GetIndexAtPoint(frame, cell(h.column, h.line), &index)) << h.column << "," << h.line;
        EXPECT_EQ(index, h.index) << h.column << "," << h.line;
    }
    int32 index = -1;
    EXPECT_FALSE(TextHitTest::GetIndexAtPoint(frame, cell(5, 1), &index)) << "after the end of its line";
    EXPECT_FALSE(TextHitTest::GetIndexAtPoint(frame, cell(0, 4), &index)) << "below the last line";
    EXPECT_FALSE(TextHitTest::GetIndexAtPoint(frame, PMPoint(99, 201), &index)) << "outside the frame";
    const UIDRef empty = PageItemUtils::CreateEmptyFrame(root, Rect(0, 0, 50, 50));
    EXPECT_FALSE(TextHitTest::GetIndexAtPoint(empty, PMPoint(1, 1), &index)) << "no text frame";
    // The multi-column item answers as its frame does.
    const UIDRef content = PageItemHitTest::FindPageItemAt(db, cell(4, 0));
    // The page-item hit test returns the multi-column child, not the frame itself; GetIndexAtPoint
    // accepts either one.
    ASSERT_NE(content, frame);
    EXPECT_TRUE(TextHitTest::GetIndexAtPoint(content, cell(4, 0), &index));
    EXPECT_EQ(index, 4);
}

/// A new paragraph style with attribute values.
UID MakeStyle(IDataBase* db, const char* name, std::initializer_list<std::pair<uint32, PMReal>> values)
{
    // Each pair is an attribute class ID and the real value to give it; one attribute object is
    // created per pair, set, and applied to the list the style is built from.
    AttributeBossList attrs;
    for (const auto& v : values) {
        InterfacePtr<IAttrValue> a(static_cast<IAttrValue*>(CreateObject(ClassID(v.first), PMIID(IID_IATTRVALUE))));
        a->SetRealValue(v.second);
        attrs.ApplyAttribute(a.get());
    }
    // Returns the new style's UID in db.
    return TextStyleUtils::CreateStyle(db, kParagraphStyle, PMString(name), kInvalidUID, attrs);
}

InterfacePtr<ITextModel> StoryOf(const UIDRef& frame)
{
    // The frame's first hierarchy child is taken as its multi-column item, which owns the story,
    // so the frame must be one made by CreateTextFrame.
    InterfacePtr<IHierarchy> node(frame, PMIID(IID_IHIERARCHY));
    InterfacePtr<IMultiColumnTextFrame> columns(frame.GetDataBase(), node->GetChildUID(0), PMIID(IID_IMULTICOLUMNTEXTFRAME));
    return InterfacePtr<ITextModel>(columns->QueryTextModel());
}

TEST_F(DragDropTest, TextMetricsFollowTheParagraphStyleAtTheStoryStart)
{
    // One style per case, with the metrics the story should end up with; firstCharSize overrides
    // the point size of the first character only. In every case the expected advance is half the
    // size in effect: 12 gives 6, 10 gives 5, 8 gives 4.
    struct Case
    {
        std::initializer_list<std::pair<uint32, PMReal>> style;
        PMReal firstCharSize; // 0: none of its own
        PMReal lineHeight, before, after, advance;
    };
    // With a leading of -1 the height is size times auto leading, 10 × 1.5 = 15; a 12 pt first
    // character under the same rule gives 12 × 1.2 = 14.4; a fixed leading of 18 stays 18 although
    // the first character is only 8 pt.
    const Case cases[] = {
        // the defaults
        {{}, 0, 14.4, 0, 0, 6},
        // fixed leading and extras
        {{{kLeadingAttrBoss, 20}, {kSpaceBeforeAttrBoss, 4}, {kSpaceAfterAttrBoss, 2}}, 0, 20, 4, 2, 6},
        // automatic from the style
        {{{kLeadingAttrBoss, -1}, {kPointSizeAttrBoss, 10}, {kAutoLeadingAttrBoss, 1.5}}, 0, 15, 0, 0, 5},
        // the first character's size wins
        {{{kLeadingAttrBoss, -1}, {kPointSizeAttrBoss, 10}, {kAutoLeadingAttrBoss, 1.2}}, 12, 14.4, 0, 0, 6},
        // fixed leading keeps its height
        {{{kLeadingAttrBoss, 18}, {kPointSizeAttrBoss, 10}}, 8, 18, 0, 0, 4},
    };
    int32 n = 0;
    for (const Case& c : cases) {
        // Each case gets its own frame and a uniquely named style, S0, S1 and so on, so styles
        // from earlier cases cannot collide.
        const std::string name = "S" + std::to_string(n++);
        const UIDRef frame = PageItemUtils::CreateTextFrame(root, Rect(0, 0, 100, 100), WideString("Ab\rcd"), 1, 0);
        InterfacePtr<ITextModel> story = StoryOf(frame);
        const UID style = MakeStyle(db, name.c_str(), c.style);
        // The style covers the whole story, from 0 to its total length.
        InterfacePtr<ICommand> apply(TextStyleUtils::ApplyStyleCmd(story, 0, story->TotalLength(), style,
                                                                   ClassID(kParaAttrStrandBoss), kFalse, kFalse, kTrue));
        ASSERT_EQ(CmdUtils::ProcessCommand(apply), kSuccess);
        if (c.firstCharSize > 0) {
            AttributeBossList size;
            InterfacePtr<IAttrValue> a(
                static_cast<IAttrValue*>(CreateObject(ClassID(kPointSizeAttrBoss), PMIID(IID_IATTRVALUE))));
            a->SetRealValue(c.firstCharSize);
            size.ApplyAttribute(a.get());
            InterfacePtr<ITextModelCmds> cmds(story, PMIID(IID_ITEXTMODELCMDS));
            // The override covers one character at index 0, the story start the metrics are read
            // from.
            InterfacePtr<ICommand> local(cmds->ApplyOverridesCmd(0, 1, size, ClassID(kCharAttrStrandBoss)));
            ASSERT_EQ(CmdUtils::ProcessCommand(local), kSuccess);
        }
        const TextMetrics::LineMetrics m = TextMetrics::GetLineMetrics(story);
        EXPECT_NEAR(m.lineHeight, c.lineHeight, 1e-9) << name;
        EXPECT_NEAR(m.spaceBefore, c.before, 1e-9) << name;
        EXPECT_NEAR(m.spaceAfter, c.after, 1e-9) << name;
        EXPECT_NEAR(m.CharAdvance(), c.advance, 1e-9) << name;
        // The hit test lays the text out with them: "cd" is the second line, below the space before.
        int32 index = -1;
        // Middle of the second character on the second line, (9, 21.6) with the defaults; "Ab\r"
        // takes indices 0 to 2, so d is index 4.
        const PMPoint d(1.5 * c.advance, c.before + 1.5 * c.lineHeight);
        EXPECT_TRUE(TextHitTest::GetIndexAtPoint(frame, d, &index)) << name;
        EXPECT_EQ(index, 4) << name;
        // This passes outright when there is no space before; only when there is does it require a
        // point inside that space, above the first line, to miss.
        EXPECT_FALSE(TextHitTest::GetIndexAtPoint(frame, PMPoint(1, c.before / 2), &index) && c.before > 0) << name;
    }
    // A null story gets the default line height.
    EXPECT_NEAR(TextMetrics::GetLineMetrics(nullptr).lineHeight, 14.4, 1e-9);
}

TEST_F(DragDropTest, ATableLaidOutInATextFrameIsHitBeforeTheFramesText)
{
    // The frame spans (100, 100) to (400, 300), and its story starts with "Text" before the table
    // is built into it.
    const UIDRef frame = PageItemUtils::CreateTextFrame(root, Rect(100, 100, 400, 300), WideString("Text"), 1, 0);
    InterfacePtr<ITextModel> story = StoryOf(frame);
    const UIDRef table = testkit::TableFixtureBuilder({{"alpha", "beta gamma"}, {"x", "y"}}).BuildIn(::GetUIDRef(story));
    ASSERT_TRUE(table.GetDataBase());
    InterfacePtr<ITableModel> model(table, PMIID(IID_ITABLEMODEL));
    const UIDRef tableFrame(db, model->GetFrameUID());
    InterfacePtr<ITableFrame> laidOut(tableFrame, PMIID(IID_ITABLEFRAME));
    // Below the frame's first line; columns 72 wide, rows 12 high.
    laidOut->SetInnerToParentMatrix(PMMatrix(1, 0, 0, 1, 100, 150));

    // Two rows of 12 starting at y 150 put the table between 150 and 174, so 155 is inside, 105 is
    // in the frame's first line and 175 is just below.
    EXPECT_EQ(PageItemHitTest::FindPageItemAt(db, PMPoint(110, 155)), tableFrame);
    EXPECT_NE(PageItemHitTest::FindPageItemAt(db, PMPoint(110, 105)), tableFrame) << "above the table";
    EXPECT_NE(PageItemHitTest::FindPageItemAt(db, PMPoint(110, 175)), tableFrame) << "below the table";

    int32 beta = 0, y = 0;
    // Each call gives the story index where that cell's text starts; the length is not needed.
    ASSERT_TRUE(TableUtils::GetCellTextRange(table, GridAddress(0, 1), &beta, nullptr));
    ASSERT_TRUE(TableUtils::GetCellTextRange(table, GridAddress(1, 1), &y, nullptr));
    // Column 1 starts at x 172, which is 100 plus one column of 72, and row 1 starts at y 162;
    // each point sits one unit into a character slot of 6, so 191 is slot 3 of "beta gamma".
    const struct
    {
        PMPoint at;
        bool hit;
        int32 index;
    } cases[] = {
        {PMPoint(172 + 3 * 6 + 1, 151), true, beta + 3},   // "beta gamma": its fourth character
        {PMPoint(172 + 1, 163), true, y},                   // "y"
        {PMPoint(172 + 4 * 6 + 1, 163), false, 0},          // after the cell's text
        {PMPoint(100 + 1, 101), true, story->GetPrimaryStoryThreadStart()}, // the frame's own text
    };
    for (const auto& c : cases) {
        int32 index = -1;
        // The frame's text hit test reaches into the table's cells as well as into the frame's own
        // text.
        EXPECT_EQ(TextHitTest::GetIndexAtPoint(frame, c.at, &index) != 0, c.hit) << c.at.x << "," << c.at.y;
        if (c.hit) {
            EXPECT_EQ(index, c.index) << c.at.x << "," << c.at.y;
        }
    }
    // A cell's text runs in lines as wide as the cell: twelve characters in a column 72 wide.
    ASSERT_EQ(TableUtils::SetCellText(table, GridAddress(0, 0), WideString("abcdefghijklmnop")), kSuccess);
    int32 alpha = 0, index = -1;
    ASSERT_TRUE(TableUtils::GetCellTextRange(table, GridAddress(0, 0), &alpha, nullptr));
    // x 167 falls in slot 11, which spans 166 to 172 and is still on the cell's first line, so the
    // index is alpha plus 11.
    EXPECT_TRUE(TextHitTest::GetIndexAtPoint(frame, PMPoint(100 + 11 * 6 + 1, 151), &index));
    EXPECT_EQ(index, alpha + 11);
}

} // namespace
