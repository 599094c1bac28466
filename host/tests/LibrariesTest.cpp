/*
 * Tests the library manager and its command utilities while a host is running. The areas covered
 * are creating, opening, closing and saving library files; adding page items as copies; placing
 * copies into documents with undo; copying items between libraries and removing them. Other tests
 * check that damaged, read-only, special and misnamed files are refused. LibrariesTest starts a
 * host, opens a layout document and fetches the manager and the utilities. Its MakeLibrary helper
 * stores a group of a text frame and an image frame as one item, then deletes the group from the
 * document. LibraryCopiesTest builds a styled frame with a table, then checks by style name, by an
 * object census and by saved bytes that styles, language and table travel with it.
 */
#include "CmdUtils.h"
#include "DocumentUtils.h"
#include "ErrorUtils.h"
#include "IAttributeStrand.h"
#include "ICellStyleUtils.h"
#include "ISession.h"
#include "ITableAttrAccessor.h"
#include "ITableStyleUtils.h"
#include "ITableTextContainer.h"
#include "ITextModelCmds.h"
#include "TableUtils.h"
#include "TextStyleUtils.h"
#include "TextUtils.h"
#include "IGeometry.h"
#include "IHierarchy.h"
#include "ILibrary.h"
#include "ILibraryAsset.h"
#include "ILibraryItemName.h"
#include "ILibraryItems.h"
#include "ILibraryMetaData.h"
#include "IItemLockData.h"
#include "ILibrarySuite.h"
#include "ISelectionManager.h"
#include "ISelectionUtils.h"
#include "IServiceRegistry.h"
#include "ISession.h"
#include "IMultiColumnTextFrame.h"
#include "IStoryList.h"
#include "ITextModel.h"
#include "InterfacePtr.h"
#include "ObjectModel.h"
#include "LibraryUtils.h"
#include "PageItemUtils.h"
#include "PersistUtils.h"
#include "SavedDatabase.h"
#include "TableFixture.h"

#include "TempFolder.h"
#include "TestValueAttr.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <grp.h>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Class of the test value attribute that stands for a size. Size and SizeOf build and read it, and
// LibraryCopiesTest registers it before any style uses it.
const ClassID kSizeAttr(0x7E331);

/// A list of one size attribute.
AttributeBossList Size(int32 points)
{
    // The list is later handed to styles as the attributes they set, so a size read back after
    // copying shows which style's attributes arrived.
    AttributeBossList list;
    InterfacePtr<ITestValueAttr> attr(CreateObject2<ITestValueAttr>(kSizeAttr));
    attr->Set(points);
    list.ApplyAttribute(attr);
    return list;
}

/// The size a list sets (-1 for none).
int32 SizeOf(const AttributeBossList& list)
{
    // Looks the attribute up by its class. A list without one gives -1, for example the attributes
    // of a style that set no size.
    InterfacePtr<ITestValueAttr> attr(static_cast<ITestValueAttr*>(list.QueryByClassID(kSizeAttr, ITestValueAttr::kDefaultIID)));
    return attr ? attr->Get() : -1;
}

std::string FileBytes(const std::string& path)
{
    // A file that cannot be opened yields an empty string, so before-and-after comparisons still
    // run instead of throwing.
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

PMRect Rect(PMReal l, PMReal t, PMReal r, PMReal b)
{
    return PMRectUtils::Make(l, t, r, b);
}

std::string Utf8(const PMString& s)
{
    return s.AsWide().GetUTF8String();
}

/// The text of the story of a text frame, or "<none>".
std::string FrameText(const UIDRef& frame)
{
    InterfacePtr<IHierarchy> node(frame, PMIID(IID_IHIERARCHY));
    InterfacePtr<IHierarchy> content(node ? node->QueryChild(0) : nullptr);
    InterfacePtr<IMultiColumnTextFrame> text(content.get(), PMIID(IID_IMULTICOLUMNTEXTFRAME));
    InterfacePtr<ITextModel> model(text ? text->QueryTextModel() : nullptr);
    WideString out;
    if (!model || !model->GetText(0, model->TotalLength(), out))
        return "<none>";
    return out.GetUTF8String();
}

class LibrariesTest : public ::testing::Test
{
protected:
    testkit::TempFolder temp{"libraries"}; // goes after the host has stopped
    testkit::ScopedHost host;
    // Library files land in this folder as the given name plus .pglb, as the path checks in the
    // tests show.
    const std::string folder = temp.Path();
    InterfacePtr<ILibraryManager> manager{LibraryUtils::QueryLibraryManager()};
    InterfacePtr<ILibraryCmdUtils> utils{LibraryUtils::QueryLibraryCmdUtils()};
    InterfacePtr<IDocument> doc{DocumentUtils::NewDocument(PMString("Layout"))};
    IDataBase* db = ::GetDataBase(doc);
    UIDRef root = PageItemUtils::GetDocumentRoot(db);

    // Runs before the members are destroyed, so the document is closed while the host is still
    // running.
    ~LibrariesTest() override { DocumentUtils::CloseDocument(doc); }

    // Names are relative to the temporary folder. A name without an extension, such as One, is
    // created as One.pglb.
    IDFile File(const std::string& name) const { return IDFile(temp.File(name)); }

    UIDList List(std::initializer_list<UIDRef> refs) const
    {
        UIDList list(db);
        for (const UIDRef& r : refs)
            list.Append(r);
        return list;
    }

    // Returns the direct child UIDs in hierarchy order. A reference without IHierarchy gives an
    // empty list rather than failing, so Children(root).empty() works as a check.
    std::vector<UID> Children(const UIDRef& parent) const
    {
        InterfacePtr<IHierarchy> node(parent, PMIID(IID_IHIERARCHY));
        std::vector<UID> out;
        for (int32 i = 0; node && i < node->GetChildCount(); ++i)
            out.push_back(node->GetChildUID(i));
        return out;
    }

    // Counts the document's user-accessible stories. Tests use it to see placing add stories and
    // undo take them away.
    int32 StoryCount() const
    {
        InterfacePtr<IStoryList> stories(root, PMIID(IID_ISTORYLIST));
        return stories->GetUserAccessibleStoryCount();
    }

    /// A library holding one item: a group of a text frame and an image frame, named "Card".
    InterfacePtr<ILibrary> MakeLibrary(const std::string& name, LibraryAssetID* id)
    {
        // EXPECT is used instead of ASSERT because ASSERT only works in void functions. A failure
        // still surfaces through the caller's checks on the returned library.
        ILibrary* made = nullptr;
        EXPECT_EQ(manager->CreateLibrary(File(name), &made), kSuccess);
        InterfacePtr<ILibrary> library(made);
        const UIDRef text = PageItemUtils::CreateTextFrame(root, Rect(0, 0, 100, 50), WideString("Title"), 2, 8);
        const UIDRef image = PageItemUtils::CreateImageFrame(root, Rect(0, 60, 100, 160), PMString("p.png"), 10, 10);
        const UIDRef group = PageItemUtils::GroupItems(List({text, image}));
        // Stores the group as one item named Card. The first item of a fresh library gets ID 0, as
        // ItemsAreCopiesSavedInTheLibraryFile checks.
        EXPECT_EQ(utils->AddPageItems(UIDList(group), library, PMString("Card"), id), kSuccess);
        // Deleting the group empties the document root, and clearing history keeps this setup out
        // of the undo counts the tests take later.
        EXPECT_EQ(PageItemUtils::DeleteItems(UIDList(group)), kSuccess);
        CmdUtils::ClearHistory(db);
        return library;
    }
};

TEST_F(LibrariesTest, ManagerIsTheLibraryServiceProvider)
{
    ASSERT_TRUE(manager);
    ASSERT_TRUE(utils);
    // The path the plug-ins take: the session's service registry, then the manager's command utilities.
    InterfacePtr<IServiceRegistry> registry(GetExecutionContextSession(), PMIID(IID_ISERVICEREGISTRY));
    // The manager's service provider must also answer for ILibraryCmdUtils. ILibrarySuite, by
    // contrast, must not be reachable from the manager.
    InterfacePtr<IPMUnknown> provider(registry->QueryDefaultServiceProvider(ServiceID(kLibraryManagerService)));
    InterfacePtr<ILibraryCmdUtils> cmdUtils(provider, PMIID(IID_ILIBRARYCMDUTILS));
    EXPECT_TRUE(cmdUtils);
    EXPECT_FALSE(InterfacePtr<ILibrarySuite>(manager.get(), PMIID(IID_ILIBRARYSUITE))) << "the suite is the selection's";
}

TEST_F(LibrariesTest, ItemsAreCopiesSavedInTheLibraryFile)
{
    LibraryAssetID id = kInvalidLibraryAssetID;
    InterfacePtr<ILibrary> library = MakeLibrary("Cards", &id);
    ASSERT_TRUE(library);
    // The first item of a newly created library has ID 0.
    EXPECT_EQ(id, 0);
    EXPECT_EQ(Utf8(library->GetName()), "Cards");
    EXPECT_EQ(library->GetSysFile().GetPath(), folder + "/Cards.pglb");
    EXPECT_TRUE(Children(root).empty()) << "the originals went; the library keeps its own copies";

    InterfacePtr<ILibraryMetaData> libraryData(library, PMIID(IID_ILIBRARYMETADATA));
    // Sets metadata on the library and on its item, the latter with a type, before closing. The
    // reopen below shows that both were written to the file.
    libraryData->SetValue(PMString("FlavorType"), PMString("Package"));
    InterfacePtr<ILibraryItems> items(library, PMIID(IID_ILIBRARYITEMS));
    InterfacePtr<IPMUnknown> item(items->QueryItem(id));
    InterfacePtr<ILibraryMetaData> itemData(item.get(), PMIID(IID_ILIBRARYMETADATA));
    itemData->SetValue(PMString("FlavorType"), PMString("Plain"), PMString("text"));
    // Closes without an explicit save, and the manager then holds no libraries. Everything checked
    // after the reopen therefore came from the file.
    ASSERT_EQ(manager->CloseLibrary(library), kSuccess);
    EXPECT_EQ(manager->CountLibraries(), 0);

    ILibrary* opened = nullptr;
    ASSERT_EQ(manager->OpenLibrary(File("Cards.pglb"), &opened), kSuccess);
    InterfacePtr<ILibrary> again(opened);
    EXPECT_FALSE(again->IsReadOnly());
    InterfacePtr<ILibraryItems> items2(again, PMIID(IID_ILIBRARYITEMS));
    ASSERT_EQ(items2->CountItems(), 1);
    EXPECT_EQ(items2->GetNthItemID(0), id);
    // An index past the last item gives the invalid ID, and querying the invalid ID gives null.
    EXPECT_EQ(items2->GetNthItemID(1), kInvalidLibraryAssetID);
    EXPECT_EQ(items2->QueryItem(kInvalidLibraryAssetID), nullptr);

    InterfacePtr<ILibraryAsset> asset(static_cast<ILibraryAsset*>(items2->QueryItem(id)));
    ASSERT_TRUE(asset);
    EXPECT_EQ(asset->GetID(), id);
    InterfacePtr<ILibraryItemName> name(asset.get(), PMIID(IID_ILIBRARYITEMNAME));
    EXPECT_EQ(Utf8(name->GetName()), "Card");
    // The asset's holder is the reopened library object itself, not a copy of it.
    InterfacePtr<IPMUnknown> holder(asset->QueryHolder());
    InterfacePtr<ILibrary> holderLibrary(holder.get(), PMIID(IID_ILIBRARY));
    EXPECT_EQ(holderLibrary.get(), again.get());

    PMString value, type;
    InterfacePtr<ILibraryMetaData> itemData2(asset.get(), PMIID(IID_ILIBRARYMETADATA));
    ASSERT_TRUE(itemData2->GetValue(PMString("FlavorType"), value, type));
    EXPECT_EQ(Utf8(value), "Plain");
    EXPECT_EQ(Utf8(type), "text");
    // An unknown key returns false rather than an empty value.
    EXPECT_FALSE(itemData2->GetValue(PMString("Missing"), value, type));
    InterfacePtr<ILibraryMetaData> libraryData2(again, PMIID(IID_ILIBRARYMETADATA));
    ASSERT_TRUE(libraryData2->GetValue(PMString("FlavorType"), value, type));
    EXPECT_EQ(Utf8(value), "Package");

    // The item holds one group of two frames, the text frame with its story.
    const UIDList pageItems = asset->GetPageItems();
    // The item holds exactly one top-level page item, and it lives in the library's own database
    // rather than the document's.
    ASSERT_EQ(pageItems.Length(), 1);
    IDataBase* libDB = pageItems.GetDataBase();
    EXPECT_EQ(libDB->GetClass(pageItems[0]), ClassID(kGroupItemBoss));
    const auto members = Children(pageItems.GetRef(0));
    ASSERT_EQ(members.size(), 2u);
    // The story text ends in its terminator, hence Title\r.
    EXPECT_EQ(FrameText(UIDRef(libDB, members[0])), "Title\r");
    ASSERT_EQ(manager->CloseLibrary(again), kSuccess);
}

TEST_F(LibrariesTest, PlacingMakesCopiesInTheDocumentAndUndoes)
{
    LibraryAssetID id = kInvalidLibraryAssetID;
    InterfacePtr<ILibrary> library = MakeLibrary("Place", &id);
    const UIDRef existing = PageItemUtils::CreateEmptyFrame(root, Rect(0, 0, 1, 1));
    // Taken after MakeLibrary cleared history and the extra frame was made, so the count below
    // measures the placement alone.
    const int32 steps = CmdUtils::CountUndoSteps(db);

    UIDList placed;
    // Places the same ID twice. Each gives a separate copy in the document's database, appended
    // after existing in the root's children, and together they form one undo step.
    ASSERT_EQ(utils->PlaceItems(K2Vector<LibraryAssetID>{id, id}, library, root, placed), kSuccess);
    ASSERT_EQ(placed.Length(), 2);
    EXPECT_EQ(placed.GetDataBase(), db);
    EXPECT_NE(placed[0], placed[1]);
    EXPECT_EQ(Children(root), (std::vector<UID>{existing.GetUID(), placed[0], placed[1]}));
    const auto members = Children(placed.GetRef(0));
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(FrameText(UIDRef(db, members[0])), "Title\r");
    // Two stories, one per placed copy's text frame.
    EXPECT_EQ(StoryCount(), 2);
    InterfacePtr<IGeometry> geo(placed.GetRef(0), PMIID(IID_IGEOMETRY));
    PMRect box = geo->GetRootBoundingBox();
    // The group's box spans both frames: the text frame covers 0 to 50 and the image frame 60 to
    // 160, giving 0, 0, 100, 160.
    EXPECT_TRUE(PMRectUtils::Equal(box, Rect(0, 0, 100, 160)));
    EXPECT_EQ(CmdUtils::CountUndoSteps(db), steps + 1);

    // A copy changed in the document leaves the library item as it was.
    InterfacePtr<IHierarchy> frame(db, members[0], PMIID(IID_IHIERARCHY));
    InterfacePtr<IHierarchy> content(frame->QueryChild(0));
    InterfacePtr<IMultiColumnTextFrame> text(content.get(), PMIID(IID_IMULTICOLUMNTEXTFRAME));
    InterfacePtr<ITextModel> story(text->QueryTextModel());
    InterfacePtr<ITextModelCmds> cmds(story, PMIID(IID_ITEXTMODELCMDS));
    // Inserts New at the start of the placed copy's story. The library item's story must still
    // read Title afterwards.
    InterfacePtr<ICommand> insert(cmds->InsertCmd(0, boost::make_shared<WideString>(WideString("New "))));
    ASSERT_EQ(CmdUtils::ProcessCommand(insert), kSuccess);
    InterfacePtr<ILibraryItems> items(library, PMIID(IID_ILIBRARYITEMS));
    InterfacePtr<ILibraryAsset> asset(static_cast<ILibraryAsset*>(items->QueryItem(id)));
    const UIDList source = asset->GetPageItems();
    EXPECT_EQ(FrameText(UIDRef(source.GetDataBase(), Children(source.GetRef(0))[0])), "Title\r");

    ASSERT_EQ(CmdUtils::Undo(db), kSuccess); // the edit
    // The second undo removes the placement, so the copy's members become invalid UIDs and no
    // stories remain. The redo restores both copies under their earlier UIDs.
    ASSERT_EQ(CmdUtils::Undo(db), kSuccess);
    EXPECT_EQ(Children(root), std::vector<UID>{existing.GetUID()});
    EXPECT_FALSE(db->IsValidUID(members[0]));
    EXPECT_EQ(StoryCount(), 0);
    ASSERT_EQ(CmdUtils::Redo(db), kSuccess);
    EXPECT_EQ(Children(root), (std::vector<UID>{existing.GetUID(), placed[0], placed[1]}));
    EXPECT_EQ(StoryCount(), 2);
}

TEST_F(LibrariesTest, SuiteOfTheSelectionPlacesIntoTheFrontDocument)
{
    LibraryAssetID id = kInvalidLibraryAssetID;
    InterfacePtr<ILibrary> library = MakeLibrary("Suite", &id);
    InterfacePtr<ISelectionUtils> selection(UtilsBoss::QueryUtils<ISelectionUtils>());
    InterfacePtr<ILibrarySuite> suite(selection->QuerySuite<ILibrarySuite>());
    ASSERT_TRUE(suite);
    // Refused cases: one unknown ID among valid ones, an empty ID list, and a null library.
    EXPECT_FALSE(suite->CanPlaceLibraryItems(K2Vector<LibraryAssetID>{id, 7}, library, nullptr));
    EXPECT_FALSE(suite->CanPlaceLibraryItems(K2Vector<LibraryAssetID>{}, library, nullptr));
    EXPECT_FALSE(suite->CanPlaceLibraryItems(K2Vector<LibraryAssetID>{id}, nullptr, nullptr));
    ASSERT_TRUE(suite->CanPlaceLibraryItems(K2Vector<LibraryAssetID>{id}, library, nullptr));
    UIDList placed;
    ASSERT_EQ(suite->DoPlaceLibraryItems(K2Vector<LibraryAssetID>{id}, library, placed, nullptr), kSuccess);
    EXPECT_EQ(Children(root), std::vector<UID>{placed[0]});
    // A failed place leaves placed as the previous call left it, with length 1.
    EXPECT_NE(suite->DoPlaceLibraryItems(K2Vector<LibraryAssetID>{id, 7}, library, placed, nullptr), kSuccess);
    EXPECT_EQ(placed.Length(), 1);
}

TEST_F(LibrariesTest, TextSelectedInAStoryLockedAgainstInsertionRefusesPlacing)
{
    LibraryAssetID id = kInvalidLibraryAssetID;
    InterfacePtr<ILibrary> library = MakeLibrary("Text", &id);
    const UIDRef frame =
        PageItemUtils::CreateTextFrame(root, PMRectUtils::Make(0, 0, 100, 40), WideString::FromUTF8("one two"));
    InterfacePtr<IHierarchy> node(frame, PMIID(IID_IHIERARCHY));
    InterfacePtr<IMultiColumnTextFrame> text(UIDRef(db, node->GetChildUID(0)), PMIID(IID_IMULTICOLUMNTEXTFRAME));
    InterfacePtr<ITextModel> story(text->QueryTextModel());
    const UIDRef storyRef = ::GetUIDRef(story);
    InterfacePtr<IItemLockData> lock(story, PMIID(IID_IITEMLOCKDATA));
    InterfacePtr<ISelectionUtils> selection(UtilsBoss::QueryUtils<ISelectionUtils>());
    InterfacePtr<ISelectionManager> manager(selection->QueryActiveSelection());
    InterfacePtr<ILibrarySuite> suite(selection->QuerySuite<ILibrarySuite>());
    const K2Vector<LibraryAssetID> ids{id};

    struct Case
    {
        RangeData range;
        bool locked;
        bool places;
    };
    // Unlocked, both a range and an insertion point allow placing. With the insert lock set, both
    // are refused and nothing is placed.
    const Case cases[] = {
        {RangeData(0, 3), false, true},
        {RangeData(2, 2), false, true},
        {RangeData(2, 2), true, false}, // the story refuses insertion
        {RangeData(0, 3), true, false},
    };
    for (const Case& c : cases) {
        // Each case sets its own lock state before selecting, so the outcome does not depend on
        // the previous case.
        lock->SetInsertLock(c.locked ? kTrue : kFalse);
        ASSERT_TRUE(manager->SelectText(storyRef, c.range));
        EXPECT_EQ(suite->CanPlaceLibraryItems(ids, library, nullptr), c.places ? kTrue : kFalse)
            << c.range.Start() << "-" << c.range.End() << (c.locked ? " locked" : "");
        UIDList placed;
        EXPECT_EQ(suite->DoPlaceLibraryItems(ids, library, placed, nullptr) == kSuccess, c.places);
        EXPECT_EQ(placed.Length(), c.places ? 1 : 0);
    }
    manager->DeselectAll(nullptr);
    // Once the text selection is gone, or when page items are selected, the story's insert lock no
    // longer blocks placing.
    lock->SetInsertLock(kTrue);
    EXPECT_TRUE(suite->CanPlaceLibraryItems(ids, library, nullptr)) << "a locked story without a selection";
    ASSERT_TRUE(manager->SelectPageItems(UIDList(frame)));
    EXPECT_TRUE(suite->CanPlaceLibraryItems(ids, library, nullptr)) << "page items";
    manager->DeselectAll(nullptr);
}

TEST_F(LibrariesTest, PlacingAMissingItemPlacesNothing)
{
    LibraryAssetID id = kInvalidLibraryAssetID;
    InterfacePtr<ILibrary> library = MakeLibrary("Missing", &id);
    UIDList placed;
    // ID 42 does not exist. The copy already made for id is undone, so placed stays empty, the
    // root has no children and no undo step is recorded.
    EXPECT_EQ(utils->PlaceItems(K2Vector<LibraryAssetID>{id, 42}, library, root, placed),
              ErrorCode(kLibraryAssetNotFoundError));
    EXPECT_TRUE(placed.IsEmpty());
    EXPECT_TRUE(Children(root).empty()); // the first item's copy was rolled back
    EXPECT_EQ(CmdUtils::CountUndoSteps(db), 0);
}

TEST_F(LibrariesTest, ALoopInALibraryTreeIsRefused)
{
    LibraryAssetID id = kInvalidLibraryAssetID;
    InterfacePtr<ILibrary> library = MakeLibrary("Loop", &id);
    InterfacePtr<ILibraryItems> items(library, PMIID(IID_ILIBRARYITEMS));
    InterfacePtr<ILibraryAsset> asset(static_cast<ILibraryAsset*>(items->QueryItem(id)));
    const UIDList top = asset->GetPageItems();
    InterfacePtr<IHierarchy> group(top.GetRef(0), PMIID(IID_IHIERARCHY));
    InterfacePtr<IHierarchy> member(group->QueryChild(0));
    // Makes the group's first member a parent of the group, which forms a cycle. Placing must
    // fail, add nothing to the root and leave the library's group with its two children.
    member->AddChild(top[0]); // as a damaged file could hold it
    UIDList placed;
    EXPECT_NE(utils->PlaceItems(K2Vector<LibraryAssetID>{id}, library, root, placed), kSuccess);
    EXPECT_TRUE(Children(root).empty());
    EXPECT_EQ(Children(top.GetRef(0)).size(), 2u);
}

TEST_F(LibrariesTest, RemoveAndTransferItems)
{
    LibraryAssetID id = kInvalidLibraryAssetID;
    InterfacePtr<ILibrary> source = MakeLibrary("Source", &id);
    InterfacePtr<ILibraryItems> sourceItems(source, PMIID(IID_ILIBRARYITEMS));
    InterfacePtr<IPMUnknown> item(sourceItems->QueryItem(id));
    InterfacePtr<ILibraryMetaData> data(item.get(), PMIID(IID_ILIBRARYMETADATA));
    data->SetValue(PMString("Kind"), PMString("Package"));
    ILibrary* made = nullptr;
    ASSERT_EQ(utils->CreateLibrary(File("Target.pglb"), &made), kSuccess);
    InterfacePtr<ILibrary> target(made);

    K2Vector<LibraryAssetID> newIDs;
    // A list with the unknown ID 9 is refused with kLibraryAssetNotFoundError. The next call with
    // id alone then succeeds.
    EXPECT_EQ(utils->TransferItems(K2Vector<LibraryAssetID>{id, 9}, source, target, &newIDs),
              ErrorCode(kLibraryAssetNotFoundError));
    ASSERT_EQ(utils->TransferItems(K2Vector<LibraryAssetID>{id}, source, target, &newIDs), kSuccess);
    ASSERT_EQ(newIDs.size(), 1u);
    InterfacePtr<ILibraryItems> targetItems(target, PMIID(IID_ILIBRARYITEMS));
    InterfacePtr<IPMUnknown> copy(targetItems->QueryItem(newIDs[0]));
    InterfacePtr<ILibraryItemName> name(copy.get(), PMIID(IID_ILIBRARYITEMNAME));
    EXPECT_EQ(Utf8(name->GetName()), "Card");
    // Metadata set on the source item travels with it, and the name Card is kept.
    InterfacePtr<ILibraryMetaData> copiedData(copy.get(), PMIID(IID_ILIBRARYMETADATA));
    PMString value, type;
    ASSERT_TRUE(copiedData->GetValue(PMString("Kind"), value, type));
    EXPECT_EQ(Utf8(value), "Package");
    InterfacePtr<ILibraryAsset> copied(copy.get(), PMIID(IID_ILIBRARYASSET));
    EXPECT_EQ(copied->GetID(), newIDs[0]);
    // The copy's page items live in the target library's database, and the source still holds its
    // item.
    EXPECT_EQ(copied->GetPageItems().GetDataBase(), ::GetDataBase(target));
    ASSERT_EQ(copied->GetPageItems().Length(), 1);

    // The unknown ID 5 makes the removal fail, and the count of 1 shows that id was not removed
    // either.
    EXPECT_EQ(utils->RemoveItems(K2Vector<LibraryAssetID>{id, 5}, source), ErrorCode(kLibraryAssetNotFoundError));
    EXPECT_EQ(sourceItems->CountItems(), 1);
    // The asset's UID is kept so the next checks can show that removal deletes its object from the
    // library's database.
    const UID assetUID = sourceItems->GetItemUID(id);
    ASSERT_EQ(utils->RemoveItems(K2Vector<LibraryAssetID>{id}, source), kSuccess);
    EXPECT_EQ(sourceItems->CountItems(), 0);
    EXPECT_FALSE(::GetDataBase(source)->IsValidUID(assetUID));

    // The removal is in the file; the next item gets a fresh ID.
    ASSERT_EQ(manager->CloseLibrary(source), kSuccess);
    ILibrary* reopened = nullptr;
    ASSERT_EQ(manager->OpenLibrary(File("Source.pglb"), &reopened), kSuccess);
    InterfacePtr<ILibrary> again(reopened);
    InterfacePtr<ILibraryItems> againItems(again, PMIID(IID_ILIBRARYITEMS));
    EXPECT_EQ(againItems->CountItems(), 0);
    const UIDRef frame = PageItemUtils::CreateEmptyFrame(root, Rect(0, 0, 1, 1));
    LibraryAssetID next = kInvalidLibraryAssetID;
    ASSERT_EQ(utils->AddPageItems(UIDList(frame), again, PMString("Next"), &next), kSuccess);
    // IDs are not reused after a removal, even across a close and reopen: the removed item had id,
    // so the next one gets id + 1.
    EXPECT_EQ(next, id + 1);
}

TEST_F(LibrariesTest, OpenRefusesWhatIsNoLibrary)
{
    LibraryAssetID id = kInvalidLibraryAssetID;
    InterfacePtr<ILibrary> library = MakeLibrary("Good", &id);
    ASSERT_EQ(manager->CloseLibrary(library), kSuccess);
    std::ifstream in(folder + "/Good.pglb", std::ios::binary);
    const std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(good.size(), 40u);
    // A copy of the valid file with bytes 16 to 19 overwritten and its length unchanged; the case
    // name calls it a huge count. ASSERT_GT above keeps these indexes inside the file.
    std::string hugeCount = good;
    hugeCount[16] = '\xff';
    hugeCount[17] = '\xff';
    hugeCount[18] = '\xff';
    hugeCount[19] = '\x7f';

    struct Case
    {
        const char* name;
        const char* file;
        std::string bytes; // written first unless empty
    };
    const Case cases[] = {
        {"missing", "Absent.pglb", ""},
        {"garbage", "Garbage.pglb", "not a library at all"},
        {"truncated", "Cut.pglb", good.substr(0, good.size() / 2)},
        {"huge count", "Huge.pglb", hugeCount},
        {"other extension", "Good.txt", good},
    };
    for (const Case& c : cases) {
        // The missing case writes nothing, so its file does not exist.
        if (!c.bytes.empty())
            std::ofstream(folder + "/" + c.file, std::ios::binary) << c.bytes;
        // Starts as a non-null value so that the check below shows the manager sets the out
        // pointer to null on failure.
        ILibrary* opened = reinterpret_cast<ILibrary*>(1);
        EXPECT_EQ(manager->OpenLibrary(File(c.file), &opened), ErrorCode(kLibraryFileError)) << c.name;
        EXPECT_EQ(opened, nullptr) << c.name;
    }
    // A document file is no library either.
    ASSERT_EQ(DocumentUtils::SaveDocument(doc, File("Doc.pglb")), kSuccess);
    // The .pglb extension is not enough on its own: a saved document is refused, and no library
    // stays open.
    EXPECT_EQ(manager->OpenLibrary(File("Doc.pglb")), ErrorCode(kLibraryFileError));
    EXPECT_EQ(manager->CountLibraries(), 0);
}

TEST_F(LibrariesTest, ALibraryWhoseUIDsAreUsedUpRefusesNewItemsAndStaysWhole)
{
    LibraryAssetID id = kInvalidLibraryAssetID;
    InterfacePtr<ILibrary> library = MakeLibrary("Full", &id);
    ASSERT_EQ(manager->CloseLibrary(library), kSuccess);
    library.reset();
    // The header's next UID (after magic, version and root): the last there is.
    std::fstream file(folder + "/Full.pglb", std::ios::binary | std::ios::in | std::ios::out);
    // Writes in place, so the file keeps its length and only that header field changes.
    file.seekp(12);
    file.write("\xff\xff\xff\xff", 4);
    file.close();

    ILibrary* opened = nullptr;
    ASSERT_EQ(manager->OpenLibrary(File("Full.pglb"), &opened), kSuccess);
    library.reset(opened);
    IDataBase* libraryDB = ::GetDataBase(library);
    // A snapshot of the library's UIDs, used to show that failed adds leave no objects behind.
    const std::vector<UID> uids = libraryDB->GetUIDs();
    const UIDRef frame = PageItemUtils::CreateTextFrame(root, Rect(0, 0, 100, 50), WideString("More"), 1, 1);
    // Tried twice, so that state left over from a first failure would show up in the second. more
    // starts at 77 to show that a failure resets it to the invalid ID.
    for (int i = 0; i < 2; ++i) {
        LibraryAssetID more = 77;
        EXPECT_NE(utils->AddPageItems(UIDList(frame), library, PMString("More"), &more), kSuccess) << i;
        EXPECT_EQ(more, kInvalidLibraryAssetID) << i;
    }
    InterfacePtr<ILibraryItems> items(library, PMIID(IID_ILIBRARYITEMS));
    EXPECT_EQ(items->CountItems(), 1);
    EXPECT_EQ(libraryDB->GetUIDs(), uids);
    // The database is the same one and its root is still a library object after the failures.
    EXPECT_TRUE(::GetDataBase(library) == libraryDB && libraryDB->GetClass(libraryDB->GetRootUID()) == ClassID(kLibraryBoss));
    ASSERT_EQ(manager->CloseLibrary(library), kSuccess);
    library.reset();
    // The reopen shows that the file on disk still holds the original single item with its ID.
    ASSERT_EQ(manager->OpenLibrary(File("Full.pglb"), &opened), kSuccess);
    library.reset(opened);
    InterfacePtr<ILibraryItems> reopened(library, PMIID(IID_ILIBRARYITEMS));
    ASSERT_EQ(reopened->CountItems(), 1);
    EXPECT_EQ(reopened->GetNthItemID(0), id);
    ASSERT_EQ(manager->CloseLibrary(library), kSuccess);
}

TEST_F(LibrariesTest, ManagerKeepsOneLibraryPerFile)
{
    ILibrary* made = nullptr;
    // Created without an extension, and the file appears as One.pglb.
    ASSERT_EQ(manager->CreateLibrary(File("One"), &made), kSuccess);
    InterfacePtr<ILibrary> one(made);
    EXPECT_EQ(access((folder + "/One.pglb").c_str(), F_OK), 0);
    // Creating a library over a file that is already open as a library is refused.
    EXPECT_NE(manager->CreateLibrary(File("One.pglb")), kSuccess); // open already
    ILibrary* opened = nullptr;
    // Opening a file that is already open returns the same object and adds no second entry to the
    // manager.
    ASSERT_EQ(manager->OpenLibrary(File("One.pglb"), &opened), kSuccess);
    InterfacePtr<ILibrary> same(opened);
    EXPECT_EQ(same.get(), one.get());
    EXPECT_EQ(manager->CountLibraries(), 1);
    InterfacePtr<ILibrary> byFile(manager->QueryLibraryByFile(File("One.pglb")));
    EXPECT_EQ(byFile.get(), one.get());
    // A path inside a folder that does not exist fails with kFailure.
    EXPECT_EQ(manager->CreateLibrary(IDFile(folder + "/no/such/folder/x.pglb")), kFailure);
    ASSERT_EQ(manager->CloseLibrary(one), kSuccess);
    // Once closed, the library is no longer known to the manager, so a second close fails.
    EXPECT_EQ(manager->CloseLibrary(one), kFailure);
    EXPECT_EQ(manager->CountLibraries(), 0);
}

TEST_F(LibrariesTest, AReadOnlyLibraryIsPlacedFromButNotChanged)
{
    LibraryAssetID id = kInvalidLibraryAssetID;
    InterfacePtr<ILibrary> library = MakeLibrary("Locked", &id);
    ASSERT_EQ(manager->CloseLibrary(library), kSuccess);
    chmod((folder + "/Locked.pglb").c_str(), 0444);
    ILibrary* opened = nullptr;
    ASSERT_EQ(manager->OpenLibrary(File("Locked.pglb"), &opened), kSuccess);
    InterfacePtr<ILibrary> locked(opened);
    // File modes do not bind the superuser: there the library is marked read-only by hand.
    EXPECT_EQ(locked->IsReadOnly(), geteuid() != 0 ? kTrue : kFalse);
    // Marking it read-only by hand makes the rest of the test run the same whether or not the user
    // is root.
    locked->SetReadOnly(kTrue);
    const UIDRef frame = PageItemUtils::CreateEmptyFrame(root, Rect(0, 0, 1, 1));
    // Adding, removing and saving are each refused with kLibraryReadOnlyError.
    EXPECT_EQ(utils->AddPageItems(UIDList(frame), locked, PMString("x")), ErrorCode(kLibraryReadOnlyError));
    EXPECT_EQ(utils->RemoveItems(K2Vector<LibraryAssetID>{id}, locked), ErrorCode(kLibraryReadOnlyError));
    EXPECT_EQ(manager->SaveLibrary(locked), ErrorCode(kLibraryReadOnlyError));
    // Metadata of the library and of its items is refused too, rather than kept until the close drops it.
    InterfacePtr<ILibraryItems> items(locked, PMIID(IID_ILIBRARYITEMS));
    InterfacePtr<IPMUnknown> item(items->QueryItem(id));
    // Covers the library and its item alike. SetValue reports failure only through the global
    // error code, so the code is reset before and after each pass. The refused value must not be
    // readable afterwards.
    for (IPMUnknown* on : {static_cast<IPMUnknown*>(locked.get()), item.get()}) {
        InterfacePtr<ILibraryMetaData> data(on, PMIID(IID_ILIBRARYMETADATA));
        ErrorUtils::PMSetGlobalErrorCode(kSuccess);
        data->SetValue(PMString("Mark"), PMString("x"));
        EXPECT_EQ(ErrorUtils::PMGetGlobalErrorCode(), ErrorCode(kLibraryReadOnlyError));
        PMString value, type;
        EXPECT_FALSE(data->GetValue(PMString("Mark"), value, type));
        ErrorUtils::PMSetGlobalErrorCode(kSuccess);
    }
    // None of the refused calls marked the library database as modified.
    EXPECT_FALSE(::GetDataBase(locked)->IsModified());
    UIDList placed;
    // Placing only reads the library, so it still works from a read-only one.
    EXPECT_EQ(utils->PlaceItems(K2Vector<LibraryAssetID>{id}, locked, root, placed), kSuccess);
    EXPECT_EQ(placed.Length(), 1);
}

TEST_F(LibrariesTest, ALibraryInAFolderTheUserCannotWriteOpensReadOnly)
{
    // Every save puts a new file beside the library, so a folder the user cannot write makes the library
    // read-only even where the file itself is writable. File modes do not bind the superuser: as root, the
    // library is opened by a child that runs as nobody, and the file is given to nobody.
    const bool superuser = ::geteuid() == 0;
    // As root the child drops to ID 65534, which the comments call nobody. Otherwise the test's
    // own IDs are used and no switch happens.
    const uid_t user = superuser ? 65534 : ::geteuid();
    const gid_t group = superuser ? 65534 : ::getegid();
    // The parent folder must stay traversable for the child once it no longer runs as the owner.
    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    const UIDList frame(PageItemUtils::CreateEmptyFrame(root, Rect(0, 0, 10, 10)));
    /// What the child saw: 'o' it opened the library, 'x' it could not become nobody, 'r' it cannot reach the
    /// file, 'w' the folder that should be closed to it is writable to it after all.
    struct Outcome
    {
        // The whole struct is sent through the pipe as raw bytes, so its fields must stay plain
        // values without pointers.
        char status = '?';
        ErrorCode opened = kFailure;
        bool16 readOnly = kFalse;
        ErrorCode reason = kFailure;
        ErrorCode added = kFailure;
    };
    struct Case
    {
        const char* name;
        mode_t mode;       // of the folder, which belongs to the test
        bool givenToUser;  // the folder belongs to the user instead
        bool expectReadOnly;
    };
    // The first case needs root, since only then can the folder belong to a user other than the
    // child's. A non-root run skips it.
    const Case cases[] = {
        {"folder of another user", 0755, false, true}, // the test is that other user: only as root
        {"read-only folder of the user", 0555, true, true},
        {"writable folder", 0755, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!superuser && !c.givenToUser)
            continue;
        const std::string shelf = folder + "/" + c.name;
        ASSERT_EQ(::mkdir(shelf.c_str(), 0755), 0);
        LibraryAssetID id = kInvalidLibraryAssetID;
        // Made by the test process inside the case's subfolder, before the folder's permissions
        // are narrowed.
        InterfacePtr<ILibrary> made = MakeLibrary(std::string(c.name) + "/Shelf", &id);
        ASSERT_EQ(manager->CloseLibrary(made), kSuccess);
        const std::string path = shelf + "/Shelf.pglb";
        ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
        // The file goes to the child's user with mode 0644, so only the folder's mode decides
        // whether the library is writable.
        ASSERT_EQ(::chown(path.c_str(), user, group), 0);
        if (c.givenToUser) {
            ASSERT_EQ(::chown(shelf.c_str(), user, group), 0);
        }
        // The folder mode is applied last, after every write into the folder is done.
        ASSERT_EQ(::chmod(shelf.c_str(), c.mode), 0);
        // The bytes before the child runs, so the checks below can tell whether the child wrote
        // the file.
        const std::string before = FileBytes(path);

        int result[2];
        ASSERT_EQ(::pipe(result), 0);
        // The forked child has its own copy of the process, including manager, utils and frame, so
        // it uses them directly and reports back only through the pipe.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(result[0]);
            Outcome out;
            // Supplementary groups, group and user are dropped in that order, because once the
            // user ID is changed the process can no longer change its groups.
            if (superuser && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
                out.status = 'x';
            else if (::access(path.c_str(), R_OK) != 0)
                out.status = 'r';
            else if (c.expectReadOnly && ::access(shelf.c_str(), W_OK) == 0)
                out.status = 'w';
            else {
                out.status = 'o';
                ILibrary* opened = nullptr;
                // Run as the child's user. Any add attempted on the opened library either saves
                // beside the file or is refused.
                out.opened = manager->OpenLibrary(IDFile(path), &opened);
                if (opened) {
                    out.readOnly = opened->IsReadOnly();
                    out.reason = opened->GetReadOnlyReason();
                    out.added = utils->AddPageItems(frame, opened, PMString("Added"));
                    manager->CloseLibrary(opened);
                    opened->Release();
                }
            }
            (void)!::write(result[1], &out, sizeof out);
            ::_exit(0);
        }
        ::close(result[1]);
        Outcome out;
        // The child exits with _exit, so it runs none of the inherited static destructors or
        // atexit handlers. The parent reads exactly one Outcome from the pipe.
        EXPECT_EQ(::read(result[0], &out, sizeof out), ssize_t(sizeof out));
        ::close(result[0]);
        int status = -1;
        EXPECT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        ::chmod(shelf.c_str(), 0755); // so that the temporary folder goes
        // Failing to switch users is an error, while an unreadable file or an unexpectedly
        // writable folder skips the test as untestable here.
        ASSERT_NE(out.status, 'x') << "the child could not become nobody";
        if (out.status == 'r')
            GTEST_SKIP() << "the library file in " << folder << " cannot be read by the user that opens it";
        if (out.status == 'w')
            GTEST_SKIP() << "not run as root, and this user can write a folder whose mode forbids it (" << c.name
                         << ")";
        ASSERT_EQ(out.status, 'o');
        ASSERT_EQ(out.opened, kSuccess);
        if (c.expectReadOnly) {
            EXPECT_TRUE(out.readOnly);
            EXPECT_EQ(out.reason, ErrorCode(kLibraryReadOnlyError));
            EXPECT_EQ(out.added, ErrorCode(kLibraryReadOnlyError));
            // Read-only: the refused add left the file byte for byte as it was.
            EXPECT_EQ(FileBytes(path), before);
        } else {
            EXPECT_FALSE(out.readOnly);
            EXPECT_EQ(out.reason, kSuccess);
            EXPECT_EQ(out.added, kSuccess);
            // Writable: the add was saved, so the file's bytes changed.
            EXPECT_NE(FileBytes(path), before);
        }
    }
}

TEST_F(LibrariesTest, AFifoNamedAsALibraryIsRefusedAtOnce)
{
    const std::string fifo = folder + "/Pipe.pglb";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case
    {
        const char* name;
        std::function<ErrorCode()> run;
        ErrorCode refusal;
    };
    const Case cases[] = {
        {"open", [&] { return manager->OpenLibrary(IDFile(fifo)); }, kLibraryFileError},
        {"create", [&] { return manager->CreateLibrary(IDFile(fifo)); }, kFailure},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Should the call wait for a writer, the watcher gives it one, again and again, after a long while
        // (it stops at once when the call is over) so that the test ends; it says whether it had to.
        std::atomic<bool> over{false}, unblocked{false};
        // Sleeps 10 ms per turn. After 2000 turns, roughly 20 seconds, it opens the FIFO for
        // writing without blocking, which succeeds only while a reader is waiting. That open
        // releases a call stuck waiting for a writer.
        std::thread watcher([&] {
            for (int i = 0; !over.load(); ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                const int fd = i >= 2000 && !over.load() ? ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK) : -1;
                if (fd >= 0) {
                    unblocked = true;
                    ::close(fd);
                }
            }
        });
        const ErrorCode result = c.run();
        // Set only after the call returns, so the watcher's checks stop it from opening once the
        // call is over.
        over = true;
        watcher.join();
        EXPECT_FALSE(unblocked.load()) << "the call waited for a writer";
        EXPECT_EQ(result, c.refusal);
        struct stat st;
        ASSERT_EQ(::stat(fifo.c_str(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the FIFO was replaced";
    }
    // Neither refused call left a library open in the manager.
    EXPECT_EQ(manager->CountLibraries(), 0);
}

TEST_F(LibrariesTest, AddingRefusesWhatIsNoPageItem)
{
    ILibrary* made = nullptr;
    ASSERT_EQ(manager->CreateLibrary(File("Empty"), &made), kSuccess);
    InterfacePtr<ILibrary> library(made);
    LibraryAssetID id = 3;
    // An empty list in the document's database is refused, and id is reset from 3 to the invalid
    // ID.
    EXPECT_EQ(utils->AddPageItems(UIDList(db), library, PMString("x"), &id), kFailure);
    EXPECT_EQ(id, kInvalidLibraryAssetID);
    // The document root is not a page item, so it is refused as well.
    EXPECT_EQ(utils->AddPageItems(UIDList(root), library, PMString("x"), &id), kFailure);
    InterfacePtr<ILibraryItems> items(library, PMIID(IID_ILIBRARYITEMS));
    EXPECT_EQ(items->CountItems(), 0);
    // After both refusals, only the library's root object remains in its database.
    EXPECT_EQ(::GetDataBase(library)->GetUIDs().size(), 1u); // nothing half made stays
}

/// Styled text frames travel between documents and libraries with what they reference.
class LibraryCopiesTest : public LibrariesTest
{
protected:
    LibraryCopiesTest()
    {
        // Registers the size attribute class so that Size can create it for the styles made in
        // MakeStyledFrame.
        testkit::DefineTestValueAttrs({{kSizeAttr, "kSizeAttr"}});
    }
    ~LibraryCopiesTest() override
    {
        // other is set only by tests that open document B.
        if (other)
            DocumentUtils::CloseDocument(other);
    }

    static ErrorCode Run(ICommand* raw)
    {
        InterfacePtr<ICommand> cmd(raw);
        // Adopts the command, and treats a null one as kFailure so that a command that could not
        // be built shows up as a failed expectation.
        return cmd ? CmdUtils::ProcessCommand(cmd) : kFailure;
    }
    static std::string Name(IDataBase* in, UID style)
    {
        InterfacePtr<IStyleInfo> info(in, style, PMIID(IID_ISTYLEINFO));
        // Gives <no style> when the UID has no IStyleInfo, so a wrong UID shows up readably in a
        // failure message.
        return info ? info->GetName().GetUTF8String() : "<no style>";
    }
    static UID Find(IDataBase* in, StyleKind kind, const char* name)
    {
        InterfacePtr<IStyleTable> table(TextStyleUtils::QueryStyleTable(in));
        // Gives the invalid UID when the database has no style table or no style by that name.
        return table ? table->FindByName(kind, PMString(name)) : kInvalidUID;
    }
    /// The story of a text frame (its content item's).
    static InterfacePtr<ITextModel> Story(const UIDRef& frame)
    {
        InterfacePtr<IHierarchy> node(frame, PMIID(IID_IHIERARCHY));
        InterfacePtr<IHierarchy> content(node ? node->QueryChild(0) : nullptr);
        InterfacePtr<IMultiColumnTextFrame> text(content.get(), PMIID(IID_IMULTICOLUMNTEXTFRAME));
        return InterfacePtr<ITextModel>(text ? text->QueryTextModel() : nullptr);
    }
    /// The live objects of a database by UID, with their classes.
    static std::map<uint32, ClassID> Objects(IDataBase* in)
    {
        std::map<uint32, ClassID> out;
        // Maps each live UID to its class. The maps serve as a census that shows which objects an
        // operation added or left behind.
        for (UID uid : in->GetUIDs())
            out[uid.Get()] = in->GetClass(uid);
        return out;
    }

    /// Document A's text frame: "Title" in Head, "Body text" in Body with "text" in Bold and "Body" in
    /// German, and a table (style Grid; its body row's cells Shaded, the first in Body) after the text.
    UIDRef MakeStyledFrame()
    {
        // Head is based on Body. Sizes of 10, 18, 11, 8 and 9 give each style a distinct value, so
        // resolved attributes show which style's values arrived.
        const UID body = TextStyleUtils::CreateStyle(db, kParagraphStyle, PMString("Body"), kInvalidUID, Size(10));
        const UID head = TextStyleUtils::CreateStyle(db, kParagraphStyle, PMString("Head"), body, Size(18));
        const UID bold = TextStyleUtils::CreateStyle(db, kCharacterStyle, PMString("Bold"), kInvalidUID, Size(11));
        const UID grid = TextStyleUtils::CreateStyle(db, kTableStyle, PMString("Grid"), kInvalidUID, Size(8));
        const UID shaded = TextStyleUtils::CreateStyle(db, kCellStyle, PMString("Shaded"), kInvalidUID, Size(9));
        EXPECT_TRUE(body.IsValid() && head.IsValid() && bold.IsValid() && grid.IsValid() && shaded.IsValid());

        const UIDRef frame = PageItemUtils::CreateTextFrame(root, Rect(0, 0, 200, 100), WideString("Title\rBody text"));
        InterfacePtr<ITextModel> story = Story(frame);
        InterfacePtr<ITextModelCmds> cmds(story, PMIID(IID_ITEXTMODELCMDS));
        const int32 at = story->GetPrimaryStoryThreadStart(); // 0 until the table comes
        // Offsets into Title\rBody text: at is the T of Title. at + 6 skips the six characters of
        // Title\r to reach Body. at + 11 adds the five of "Body " to reach text, whose four
        // characters get Bold.
        EXPECT_EQ(Run(cmds->ApplyStyleCmd(at, 1, head, kParaAttrStrandBoss, kFalse, kFalse, kTrue)), kSuccess);
        EXPECT_EQ(Run(cmds->ApplyStyleCmd(at + 6, 1, body, kParaAttrStrandBoss, kFalse, kFalse, kTrue)), kSuccess);
        EXPECT_EQ(Run(cmds->ApplyStyleCmd(at + 11, 4, bold, kCharAttrStrandBoss, kFalse, kFalse, kTrue)), kSuccess);
        // The language covers the four characters of Body only, so Title is left without one.
        EXPECT_EQ(TextUtils::SetLanguage(story, at + 6, 4, 0x0407), kSuccess);

        // Styling is done before the table exists, while at still points into the text as written.
        const UIDRef table = testkit::TableFixtureBuilder({{"h1", "h2"}, {"a", "b"}})
                                 .HeaderRows(1)
                                 .BuildIn(::GetUIDRef(story.get()));
        InterfacePtr<ITableStyleUtils> tableStyles(UtilsBoss::QueryUtils<ITableStyleUtils>());
        InterfacePtr<ICellStyleUtils> cellStyles(UtilsBoss::QueryUtils<ICellStyleUtils>());
        EXPECT_EQ(tableStyles->ApplyTableStyle(UIDRef(db, grid), table, 0, kFalse), kSuccess);
        // The area covers the body row only. Header cell (0, 0) keeps no cell style, as checked
        // after placing.
        EXPECT_EQ(cellStyles->ApplyCellStyle(UIDRef(db, shaded), table, GridArea(1, 0, 2, 2), kFalse, kFalse),
                  kSuccess);
        int32 cell = 0;
        EXPECT_TRUE(TableUtils::GetCellTextRange(table, GridAddress(1, 0), &cell, nullptr));
        // Gives the first body cell's paragraph A's Body, so placing must map it to B's Body by
        // name.
        EXPECT_EQ(Run(cmds->ApplyStyleCmd(cell, 1, body, kParaAttrStrandBoss, kFalse, kFalse, kTrue)), kSuccess);
        return frame;
    }

    InterfacePtr<IDocument> other;
};

TEST_F(LibraryCopiesTest, PlacedFrameKeepsItsStylesLanguageAndTable)
{
    // Document A: the styled frame goes into a library file, which is closed and opened again.
    const UIDRef original = MakeStyledFrame();
    ILibrary* made = nullptr;
    ASSERT_EQ(manager->CreateLibrary(File("Kit"), &made), kSuccess);
    InterfacePtr<ILibrary> library(made);
    LibraryAssetID id = kInvalidLibraryAssetID;
    ASSERT_EQ(utils->AddPageItems(UIDList(original), library, PMString("Card"), &id), kSuccess);
    ASSERT_EQ(manager->CloseLibrary(library), kSuccess);
    library.reset();
    ILibrary* opened = nullptr;
    ASSERT_EQ(manager->OpenLibrary(File("Kit.pglb"), &opened), kSuccess);
    library.reset(opened);
    IDataBase* libDB = ::GetDataBase(library);
    // Adding the frame copied its styles into the library, and they survived the close and reopen.
    EXPECT_TRUE(Find(libDB, kParagraphStyle, "Head").IsValid()) << "the library holds the styles its items use";
    EXPECT_TRUE(Find(libDB, kCellStyle, "Shaded").IsValid());

    // Document B has a "Body" of its own, which differs from A's.
    other.reset(DocumentUtils::NewDocument(PMString("B")));
    IDataBase* b = ::GetDataBase(other);
    // B's Body sets size 14, unlike A's 10, so a copy that overwrote it would show up as a size
    // change.
    const UID ownBody = TextStyleUtils::CreateStyle(b, kParagraphStyle, PMString("Body"), kInvalidUID, Size(14));
    ASSERT_TRUE(ownBody.IsValid());
    CmdUtils::ClearHistory(b);
    // The baseline file is saved after clearing history, for the byte comparison after the undo.
    ASSERT_EQ(DocumentUtils::SaveDocument(other, File("before.pgdoc")), kSuccess);
    const std::map<uint32, ClassID> before = Objects(b);

    UIDList placed;
    ASSERT_EQ(utils->PlaceItems(K2Vector<LibraryAssetID>{id}, library, PageItemUtils::GetDocumentRoot(b), placed),
              kSuccess);
    ASSERT_EQ(placed.Length(), 1);
    InterfacePtr<ITextModel> story = Story(placed.GetRef(0));
    ASSERT_TRUE(story);
    EXPECT_EQ(::GetDataBase(story), b);
    const int32 at = story->GetPrimaryStoryThreadStart();
    WideString text;
    story->GetText(at, story->GetPrimaryStoryThreadSpan(), text);
    // The primary thread ends in a terminator, so the text gains a trailing \r.
    EXPECT_EQ(text.GetUTF8String(), "Title\rBody text\r");

    // Styles resolve by name: B's own Body stays B's; Head and Bold are made in B, Head on B's Body.
    InterfacePtr<IAttributeStrand> paras(static_cast<IAttributeStrand*>(story->QueryStrand(kParaAttrStrandBoss, PMIID(IID_IATTRIBUTESTRAND))));
    InterfacePtr<IAttributeStrand> chars(static_cast<IAttributeStrand*>(story->QueryStrand(kCharAttrStrandBoss, PMIID(IID_IATTRIBUTESTRAND))));
    const UID head = paras->GetStyleUID(at);
    EXPECT_EQ(Name(b, head), "Head");
    EXPECT_EQ(head, Find(b, kParagraphStyle, "Head"));
    // B's own Body is reused by name instead of A's Body being copied over it.
    EXPECT_EQ(paras->GetStyleUID(at + 6), ownBody);
    EXPECT_EQ(Name(b, chars->GetStyleUID(at + 11)), "Bold");
    EXPECT_EQ(chars->GetStyleUID(at + 11), Find(b, kCharacterStyle, "Bold"));
    InterfacePtr<IStyleInfo> headInfo(b, head, PMIID(IID_ISTYLEINFO));
    // The Head made in B is based on B's own Body, so its base resolves to size 14. Its own 18
    // still wins, as the next line checks.
    EXPECT_EQ(headInfo->GetBasedOn(), ownBody);
    EXPECT_EQ(SizeOf(TextStyleUtils::GetResolvedAttributes(b, head)), 18);
    EXPECT_EQ(SizeOf(TextStyleUtils::GetResolvedAttributes(b, ownBody)), 14) << "B's Body is not overwritten";
    InterfacePtr<IStyleTable> styles(TextStyleUtils::QueryStyleTable(b));
    EXPECT_EQ(styles->CountStyles(kParagraphStyle), 3); // [Basic Paragraph], Body, Head
    EXPECT_EQ(Name(b, styles->GetDefaultStyle(kCharacterStyle)), "[None]");
    int16 language = 0;
    EXPECT_TRUE(TextUtils::GetLanguage(story, at + 6, &language));
    EXPECT_EQ(language, 0x0407);
    // Only Body got the language, so the Title paragraph at at reports none.
    EXPECT_FALSE(TextUtils::GetLanguage(story, at, &language));

    // The table came along in the placed story, with its table and cell styles matched in B.
    std::vector<UID> tables;
    // The new table is found as the one table object missing from the census taken before placing.
    for (const auto& object : Objects(b))
        if (object.second == ClassID(kTableModelBoss) && !before.count(object.first))
            tables.push_back(UID(object.first));
    ASSERT_EQ(tables.size(), 1u);
    const UIDRef table(b, tables[0]);
    InterfacePtr<ITableTextContainer> container(table, PMIID(IID_ITABLETEXTCONTAINER));
    EXPECT_EQ(container->GetTextModelRef(), ::GetUIDRef(story.get()));
    WideString cellText;
    EXPECT_TRUE(TableUtils::GetCellText(table, GridAddress(1, 1), cellText));
    EXPECT_EQ(cellText.GetUTF8String(), "b");
    InterfacePtr<ITableAttrAccessor> tableAttrs(table, PMIID(IID_ITABLEATTRACCESSOR));
    EXPECT_EQ(tableAttrs->GetTableStyle(), Find(b, kTableStyle, "Grid"));
    EXPECT_EQ(tableAttrs->GetCellStyle(GridAddress(1, 1)), Find(b, kCellStyle, "Shaded"));
    EXPECT_EQ(SizeOf(tableAttrs->GetCellAttributes(GridAddress(1, 1))), 9);
    // The header cell has no cell style, as in A.
    EXPECT_FALSE(tableAttrs->GetCellStyle(GridAddress(0, 0)).IsValid());
    int32 cell = 0;
    ASSERT_TRUE(TableUtils::GetCellTextRange(table, GridAddress(1, 0), &cell, nullptr));
    // The first body cell's paragraph style maps to B's own Body, as the body text did.
    EXPECT_EQ(paras->GetStyleUID(cell), ownBody);

    // One undo returns B to the bytes it had, but for the next UID, which never goes down.
    ASSERT_EQ(CmdUtils::Undo(b), kSuccess);
    ASSERT_EQ(DocumentUtils::SaveDocument(other, File("undone.pgdoc")), kSuccess);
    const std::string beforeBytes = FileBytes(folder + "/before.pgdoc"), undone = FileBytes(folder + "/undone.pgdoc");
    // Apart from the next-UID field, the bytes match the baseline, and that counter is higher
    // after undo than before.
    EXPECT_EQ(testkit::WithoutNextUID(undone), testkit::WithoutNextUID(beforeBytes));
    EXPECT_GT(testkit::SavedNextUID(undone), testkit::SavedNextUID(beforeBytes));

    // Deleting the placed frame takes its story and the story's table; the styles and the language it
    // brought stay, as B's own.
    ASSERT_EQ(CmdUtils::Redo(b), kSuccess);
    const std::map<uint32, ClassID> withFrame = Objects(b);
    ASSERT_EQ(PageItemUtils::DeleteItems(placed), kSuccess);
    // Styles and languages brought in by the placement may stay after the delete. Any other new
    // object would be an orphan.
    const std::set<ClassID> shared{ClassID(kParaStyleBoss), ClassID(kCharStyleBoss), ClassID(kTableStyleBoss),
                                   ClassID(kCellStyleBoss), ClassID(kLanguageBoss)};
    for (const auto& object : Objects(b))
        EXPECT_TRUE(before.count(object.first) || shared.count(object.second))
            << "orphan " << object.first << " of class " << object.second.Get();
    EXPECT_EQ(withFrame.size(), Objects(b).size() + 5); // frame, content, story, table, table frame
    InterfacePtr<IStoryList> stories(PageItemUtils::GetDocumentRoot(b), PMIID(IID_ISTORYLIST));
    EXPECT_EQ(stories->GetUserAccessibleStoryCount(), 0);

    // The first undo reverts the delete, the second the placement, bringing B back to the baseline
    // content.
    ASSERT_EQ(CmdUtils::Undo(b), kSuccess);
    ASSERT_EQ(CmdUtils::Undo(b), kSuccess);
    ASSERT_EQ(DocumentUtils::SaveDocument(other, File("undone2.pgdoc")), kSuccess);
    const std::string undoneTwice = FileBytes(folder + "/undone2.pgdoc");
    EXPECT_EQ(testkit::WithoutNextUID(undoneTwice), testkit::WithoutNextUID(beforeBytes));
    // The counter does not fall back below the value saved after the first undo.
    EXPECT_GE(testkit::SavedNextUID(undoneTwice), testkit::SavedNextUID(undone));
    ASSERT_EQ(manager->CloseLibrary(library), kSuccess);
}

TEST_F(LibraryCopiesTest, LibrariesKeepEachStyleOnceAcrossAddsAndTransfers)
{
    const UIDRef frame = MakeStyledFrame();
    ILibrary* made = nullptr;
    ASSERT_EQ(manager->CreateLibrary(File("One"), &made), kSuccess);
    InterfacePtr<ILibrary> one(made);
    ASSERT_EQ(manager->CreateLibrary(File("Two"), &made), kSuccess);
    InterfacePtr<ILibrary> two(made);
    LibraryAssetID first = kInvalidLibraryAssetID, second = kInvalidLibraryAssetID;
    ASSERT_EQ(utils->AddPageItems(UIDList(frame), one, PMString("First"), &first), kSuccess);
    // The same frame is added twice, so both items reference the same five styles.
    ASSERT_EQ(utils->AddPageItems(UIDList(frame), one, PMString("Second"), &second), kSuccess);
    K2Vector<LibraryAssetID> moved;
    // The transfer copies the items: afterwards both one and two hold two items each.
    ASSERT_EQ(utils->TransferItems(K2Vector<LibraryAssetID>{first, second}, one, two, &moved), kSuccess);

    for (ILibrary* library : {one.get(), two.get()}) {
        IDataBase* libDB = ::GetDataBase(library);
        InterfacePtr<IStyleTable> styles(TextStyleUtils::QueryStyleTable(libDB));
        ASSERT_TRUE(styles);
        // Each count includes the default style of its kind, such as [Basic Paragraph]. Every add
        // and transfer reuses a style already present under the same name instead of adding
        // another.
        EXPECT_EQ(styles->CountStyles(kParagraphStyle), 3); // [Basic Paragraph], Body, Head
        EXPECT_EQ(styles->CountStyles(kCharacterStyle), 2);
        EXPECT_EQ(styles->CountStyles(kTableStyle), 2);
        EXPECT_EQ(styles->CountStyles(kCellStyle), 2);
        InterfacePtr<IStyleInfo> head(libDB, Find(libDB, kParagraphStyle, "Head"), PMIID(IID_ISTYLEINFO));
        // In both libraries Head stays based on that library's own Body.
        EXPECT_EQ(head->GetBasedOn(), Find(libDB, kParagraphStyle, "Body"));
        // Every item's story shows the library's own styles.
        InterfacePtr<ILibraryItems> items(library, PMIID(IID_ILIBRARYITEMS));
        ASSERT_EQ(items->CountItems(), 2);
        for (int32 i = 0; i < items->CountItems(); ++i) {
            InterfacePtr<ILibraryAsset> asset(static_cast<ILibraryAsset*>(items->QueryItem(items->GetNthItemID(i))));
            InterfacePtr<ITextModel> story = Story(asset->GetPageItems().GetRef(0));
            ASSERT_TRUE(story);
            InterfacePtr<IAttributeStrand> paras(static_cast<IAttributeStrand*>(story->QueryStrand(kParaAttrStrandBoss, PMIID(IID_IATTRIBUTESTRAND))));
            // The first paragraph of each item's story uses the Head style of the library it is
            // in.
            EXPECT_EQ(paras->GetStyleUID(story->GetPrimaryStoryThreadStart()), Find(libDB, kParagraphStyle, "Head"));
        }
    }

    // Removing an item takes its story and table from the library; the styles stay for the other item.
    const size_t objects = ::GetDataBase(one)->GetUIDs().size();
    ASSERT_EQ(utils->RemoveItems(K2Vector<LibraryAssetID>{first}, one), kSuccess);
    EXPECT_EQ(::GetDataBase(one)->GetUIDs().size(), objects - 6); // item, frame, content, story, table, table frame
    ASSERT_EQ(manager->CloseLibrary(one), kSuccess);
    ASSERT_EQ(manager->CloseLibrary(two), kSuccess);
}

} // namespace
