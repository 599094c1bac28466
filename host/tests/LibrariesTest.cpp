#include "CmdUtils.h"
#include "DocumentUtils.h"
#include "IGeometry.h"
#include "IHierarchy.h"
#include "ILibrary.h"
#include "ILibraryAsset.h"
#include "ILibraryItemName.h"
#include "ILibraryItems.h"
#include "ILibraryMetaData.h"
#include "ILibrarySuite.h"
#include "ISelectionUtils.h"
#include "IServiceRegistry.h"
#include "ISession.h"
#include "IMultiColumnTextFrame.h"
#include "IStoryList.h"
#include "ITextModel.h"
#include "InterfacePtr.h"
#include "LibraryUtils.h"
#include "PageItemUtils.h"
#include "PersistUtils.h"
#include "TableFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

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
    testkit::ScopedHost host;
    std::string folder;
    InterfacePtr<ILibraryManager> manager{LibraryUtils::QueryLibraryManager()};
    InterfacePtr<ILibraryCmdUtils> utils{LibraryUtils::QueryLibraryCmdUtils()};
    InterfacePtr<IDocument> doc{DocumentUtils::NewDocument(PMString("Layout"))};
    IDataBase* db = ::GetDataBase(doc);
    UIDRef root = PageItemUtils::GetDocumentRoot(db);

    LibrariesTest()
    {
        char templ[] = "/tmp/librariesXXXXXX";
        folder = mkdtemp(templ);
    }
    ~LibrariesTest() override
    {
        DocumentUtils::CloseDocument(doc);
        std::system(("rm -rf '" + folder + "'").c_str());
    }

    IDFile File(const std::string& name) const { return IDFile(folder + "/" + name); }

    UIDList List(std::initializer_list<UIDRef> refs) const
    {
        UIDList list(db);
        for (const UIDRef& r : refs)
            list.Append(r);
        return list;
    }

    std::vector<UID> Children(const UIDRef& parent) const
    {
        InterfacePtr<IHierarchy> node(parent, PMIID(IID_IHIERARCHY));
        std::vector<UID> out;
        for (int32 i = 0; node && i < node->GetChildCount(); ++i)
            out.push_back(node->GetChildUID(i));
        return out;
    }

    int32 StoryCount() const
    {
        InterfacePtr<IStoryList> stories(root, PMIID(IID_ISTORYLIST));
        return stories->GetUserAccessibleStoryCount();
    }

    /// A library holding one item: a group of a text frame and an image frame, named "Card".
    InterfacePtr<ILibrary> MakeLibrary(const std::string& name, LibraryAssetID* id)
    {
        ILibrary* made = nullptr;
        EXPECT_EQ(manager->CreateLibrary(File(name), &made), kSuccess);
        InterfacePtr<ILibrary> library(made);
        const UIDRef text = PageItemUtils::CreateTextFrame(root, Rect(0, 0, 100, 50), WideString("Title"), 2, 8);
        const UIDRef image = PageItemUtils::CreateImageFrame(root, Rect(0, 60, 100, 160), PMString("p.png"), 10, 10);
        const UIDRef group = PageItemUtils::GroupItems(List({text, image}));
        EXPECT_EQ(utils->AddPageItems(UIDList(group), library, PMString("Card"), id), kSuccess);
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
    EXPECT_EQ(id, 0);
    EXPECT_EQ(Utf8(library->GetName()), "Cards");
    EXPECT_EQ(library->GetSysFile().GetPath(), folder + "/Cards.pglb");
    EXPECT_TRUE(Children(root).empty()) << "the originals went; the library keeps its own copies";

    InterfacePtr<ILibraryMetaData> libraryData(library, PMIID(IID_ILIBRARYMETADATA));
    libraryData->SetValue(PMString("FlavorType"), PMString("Package"));
    InterfacePtr<ILibraryItems> items(library, PMIID(IID_ILIBRARYITEMS));
    InterfacePtr<IPMUnknown> item(items->QueryItem(id));
    InterfacePtr<ILibraryMetaData> itemData(item.get(), PMIID(IID_ILIBRARYMETADATA));
    itemData->SetValue(PMString("FlavorType"), PMString("Plain"), PMString("text"));
    ASSERT_EQ(manager->CloseLibrary(library), kSuccess);
    EXPECT_EQ(manager->CountLibraries(), 0);

    ILibrary* opened = nullptr;
    ASSERT_EQ(manager->OpenLibrary(File("Cards.pglb"), &opened), kSuccess);
    InterfacePtr<ILibrary> again(opened);
    EXPECT_FALSE(again->IsReadOnly());
    InterfacePtr<ILibraryItems> items2(again, PMIID(IID_ILIBRARYITEMS));
    ASSERT_EQ(items2->CountItems(), 1);
    EXPECT_EQ(items2->GetNthItemID(0), id);
    EXPECT_EQ(items2->GetNthItemID(1), kInvalidLibraryAssetID);
    EXPECT_EQ(items2->QueryItem(kInvalidLibraryAssetID), nullptr);

    InterfacePtr<ILibraryAsset> asset(static_cast<ILibraryAsset*>(items2->QueryItem(id)));
    ASSERT_TRUE(asset);
    EXPECT_EQ(asset->GetID(), id);
    InterfacePtr<ILibraryItemName> name(asset.get(), PMIID(IID_ILIBRARYITEMNAME));
    EXPECT_EQ(Utf8(name->GetName()), "Card");
    InterfacePtr<IPMUnknown> holder(asset->QueryHolder());
    InterfacePtr<ILibrary> holderLibrary(holder.get(), PMIID(IID_ILIBRARY));
    EXPECT_EQ(holderLibrary.get(), again.get());

    PMString value, type;
    InterfacePtr<ILibraryMetaData> itemData2(asset.get(), PMIID(IID_ILIBRARYMETADATA));
    ASSERT_TRUE(itemData2->GetValue(PMString("FlavorType"), value, type));
    EXPECT_EQ(Utf8(value), "Plain");
    EXPECT_EQ(Utf8(type), "text");
    EXPECT_FALSE(itemData2->GetValue(PMString("Missing"), value, type));
    InterfacePtr<ILibraryMetaData> libraryData2(again, PMIID(IID_ILIBRARYMETADATA));
    ASSERT_TRUE(libraryData2->GetValue(PMString("FlavorType"), value, type));
    EXPECT_EQ(Utf8(value), "Package");

    // The item holds one group of two frames, the text frame with its story.
    const UIDList pageItems = asset->GetPageItems();
    ASSERT_EQ(pageItems.Length(), 1);
    IDataBase* libDB = pageItems.GetDataBase();
    EXPECT_EQ(libDB->GetClass(pageItems[0]), ClassID(kGroupItemBoss));
    const auto members = Children(pageItems.GetRef(0));
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(FrameText(UIDRef(libDB, members[0])), "Title\r");
    ASSERT_EQ(manager->CloseLibrary(again), kSuccess);
}

TEST_F(LibrariesTest, PlacingMakesCopiesInTheDocumentAndUndoes)
{
    LibraryAssetID id = kInvalidLibraryAssetID;
    InterfacePtr<ILibrary> library = MakeLibrary("Place", &id);
    const UIDRef existing = PageItemUtils::CreateEmptyFrame(root, Rect(0, 0, 1, 1));
    const int32 steps = CmdUtils::CountUndoSteps(db);

    UIDList placed;
    ASSERT_EQ(utils->PlaceItems(K2Vector<LibraryAssetID>{id, id}, library, root, placed), kSuccess);
    ASSERT_EQ(placed.Length(), 2);
    EXPECT_EQ(placed.GetDataBase(), db);
    EXPECT_NE(placed[0], placed[1]);
    EXPECT_EQ(Children(root), (std::vector<UID>{existing.GetUID(), placed[0], placed[1]}));
    const auto members = Children(placed.GetRef(0));
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(FrameText(UIDRef(db, members[0])), "Title\r");
    EXPECT_EQ(StoryCount(), 2);
    InterfacePtr<IGeometry> geo(placed.GetRef(0), PMIID(IID_IGEOMETRY));
    PMRect box = geo->GetRootBoundingBox();
    EXPECT_TRUE(PMRectUtils::Equal(box, Rect(0, 0, 100, 160)));
    EXPECT_EQ(CmdUtils::CountUndoSteps(db), steps + 1);

    // A copy changed in the document leaves the library item as it was.
    InterfacePtr<IHierarchy> frame(db, members[0], PMIID(IID_IHIERARCHY));
    InterfacePtr<IHierarchy> content(frame->QueryChild(0));
    InterfacePtr<IMultiColumnTextFrame> text(content.get(), PMIID(IID_IMULTICOLUMNTEXTFRAME));
    InterfacePtr<ITextModel> story(text->QueryTextModel());
    story->Insert(0, WideString("New "));
    InterfacePtr<ILibraryItems> items(library, PMIID(IID_ILIBRARYITEMS));
    InterfacePtr<ILibraryAsset> asset(static_cast<ILibraryAsset*>(items->QueryItem(id)));
    const UIDList source = asset->GetPageItems();
    EXPECT_EQ(FrameText(UIDRef(source.GetDataBase(), Children(source.GetRef(0))[0])), "Title\r");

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
    EXPECT_FALSE(suite->CanPlaceLibraryItems(K2Vector<LibraryAssetID>{id, 7}, library, nullptr));
    EXPECT_FALSE(suite->CanPlaceLibraryItems(K2Vector<LibraryAssetID>{}, library, nullptr));
    EXPECT_FALSE(suite->CanPlaceLibraryItems(K2Vector<LibraryAssetID>{id}, nullptr, nullptr));
    ASSERT_TRUE(suite->CanPlaceLibraryItems(K2Vector<LibraryAssetID>{id}, library, nullptr));
    UIDList placed;
    ASSERT_EQ(suite->DoPlaceLibraryItems(K2Vector<LibraryAssetID>{id}, library, placed, nullptr), kSuccess);
    EXPECT_EQ(Children(root), std::vector<UID>{placed[0]});
    EXPECT_NE(suite->DoPlaceLibraryItems(K2Vector<LibraryAssetID>{id, 7}, library, placed, nullptr), kSuccess);
    EXPECT_EQ(placed.Length(), 1);
}

TEST_F(LibrariesTest, PlacingAMissingItemPlacesNothing)
{
    LibraryAssetID id = kInvalidLibraryAssetID;
    InterfacePtr<ILibrary> library = MakeLibrary("Missing", &id);
    UIDList placed;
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
    EXPECT_EQ(utils->TransferItems(K2Vector<LibraryAssetID>{id, 9}, source, target, &newIDs),
              ErrorCode(kLibraryAssetNotFoundError));
    ASSERT_EQ(utils->TransferItems(K2Vector<LibraryAssetID>{id}, source, target, &newIDs), kSuccess);
    ASSERT_EQ(newIDs.size(), 1u);
    InterfacePtr<ILibraryItems> targetItems(target, PMIID(IID_ILIBRARYITEMS));
    InterfacePtr<IPMUnknown> copy(targetItems->QueryItem(newIDs[0]));
    InterfacePtr<ILibraryItemName> name(copy.get(), PMIID(IID_ILIBRARYITEMNAME));
    EXPECT_EQ(Utf8(name->GetName()), "Card");
    InterfacePtr<ILibraryMetaData> copiedData(copy.get(), PMIID(IID_ILIBRARYMETADATA));
    PMString value, type;
    ASSERT_TRUE(copiedData->GetValue(PMString("Kind"), value, type));
    EXPECT_EQ(Utf8(value), "Package");
    InterfacePtr<ILibraryAsset> copied(copy.get(), PMIID(IID_ILIBRARYASSET));
    EXPECT_EQ(copied->GetID(), newIDs[0]);
    EXPECT_EQ(copied->GetPageItems().GetDataBase(), ::GetDataBase(target));
    ASSERT_EQ(copied->GetPageItems().Length(), 1);

    EXPECT_EQ(utils->RemoveItems(K2Vector<LibraryAssetID>{id, 5}, source), ErrorCode(kLibraryAssetNotFoundError));
    EXPECT_EQ(sourceItems->CountItems(), 1);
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
        if (!c.bytes.empty())
            std::ofstream(folder + "/" + c.file, std::ios::binary) << c.bytes;
        ILibrary* opened = reinterpret_cast<ILibrary*>(1);
        EXPECT_EQ(manager->OpenLibrary(File(c.file), &opened), ErrorCode(kLibraryFileError)) << c.name;
        EXPECT_EQ(opened, nullptr) << c.name;
    }
    // A document file is no library either.
    ASSERT_EQ(DocumentUtils::SaveDocument(doc, File("Doc.pglb")), kSuccess);
    EXPECT_EQ(manager->OpenLibrary(File("Doc.pglb")), ErrorCode(kLibraryFileError));
    EXPECT_EQ(manager->CountLibraries(), 0);
}

TEST_F(LibrariesTest, ManagerKeepsOneLibraryPerFile)
{
    ILibrary* made = nullptr;
    ASSERT_EQ(manager->CreateLibrary(File("One"), &made), kSuccess);
    InterfacePtr<ILibrary> one(made);
    EXPECT_EQ(access((folder + "/One.pglb").c_str(), F_OK), 0);
    EXPECT_NE(manager->CreateLibrary(File("One.pglb")), kSuccess); // open already
    ILibrary* opened = nullptr;
    ASSERT_EQ(manager->OpenLibrary(File("One.pglb"), &opened), kSuccess);
    InterfacePtr<ILibrary> same(opened);
    EXPECT_EQ(same.get(), one.get());
    EXPECT_EQ(manager->CountLibraries(), 1);
    InterfacePtr<ILibrary> byFile(manager->QueryLibraryByFile(File("One.pglb")));
    EXPECT_EQ(byFile.get(), one.get());
    EXPECT_EQ(manager->CreateLibrary(IDFile(folder + "/no/such/folder/x.pglb")), kFailure);
    ASSERT_EQ(manager->CloseLibrary(one), kSuccess);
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
    locked->SetReadOnly(kTrue);
    const UIDRef frame = PageItemUtils::CreateEmptyFrame(root, Rect(0, 0, 1, 1));
    EXPECT_EQ(utils->AddPageItems(UIDList(frame), locked, PMString("x")), ErrorCode(kLibraryReadOnlyError));
    EXPECT_EQ(utils->RemoveItems(K2Vector<LibraryAssetID>{id}, locked), ErrorCode(kLibraryReadOnlyError));
    EXPECT_EQ(manager->SaveLibrary(locked), ErrorCode(kLibraryReadOnlyError));
    UIDList placed;
    EXPECT_EQ(utils->PlaceItems(K2Vector<LibraryAssetID>{id}, locked, root, placed), kSuccess);
    EXPECT_EQ(placed.Length(), 1);
}

TEST_F(LibrariesTest, AddingRefusesWhatIsNoPageItem)
{
    ILibrary* made = nullptr;
    ASSERT_EQ(manager->CreateLibrary(File("Empty"), &made), kSuccess);
    InterfacePtr<ILibrary> library(made);
    LibraryAssetID id = 3;
    EXPECT_EQ(utils->AddPageItems(UIDList(db), library, PMString("x"), &id), kFailure);
    EXPECT_EQ(id, kInvalidLibraryAssetID);
    EXPECT_EQ(utils->AddPageItems(UIDList(root), library, PMString("x"), &id), kFailure);
    InterfacePtr<ILibraryItems> items(library, PMIID(IID_ILIBRARYITEMS));
    EXPECT_EQ(items->CountItems(), 0);
    EXPECT_EQ(::GetDataBase(library)->GetUIDs().size(), 1u); // nothing half made stays
}

} // namespace
