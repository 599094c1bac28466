// Undo and redo beside the library commands that save at once: a step is never undone or redone over a
// change made since to what it recorded (its metadata, an item it changed that was removed since, a page list
// another step changed), and goes ahead over changes of the rest (items added, removed or renamed since).
#include "CmdUtils.h"
#include "CommandIDs.h"
#include "DataBase.h"
#include "DocumentUtils.h"
#include "IHierarchy.h"
#include "ILibrary.h"
#include "ILibraryAsset.h"
#include "ILibraryItemName.h"
#include "ILibraryItems.h"
#include "ILibraryMetaData.h"
#include "InterfacePtr.h"
#include "LibraryIDs.h"
#include "LibraryUtils.h"
#include "PageItemUtils.h"
#include "PersistUtils.h"

#include "TableFixture.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

std::string Utf8(const PMString& s)
{
    return s.AsWide().GetUTF8String();
}

/// Two documents and a library with one item, "Card", in a temporary folder.
class LibraryHistoryTest : public ::testing::Test
{
protected:
    testkit::TempFolder temp{"library-history"}; // goes after the host has stopped
    testkit::ScopedHost host;
    InterfacePtr<ILibraryManager> manager{LibraryUtils::QueryLibraryManager()};
    InterfacePtr<ILibraryCmdUtils> utils{LibraryUtils::QueryLibraryCmdUtils()};
    InterfacePtr<IDocument> docA{DocumentUtils::NewDocument(PMString("A"))};
    InterfacePtr<IDocument> docB{DocumentUtils::NewDocument(PMString("B"))};
    IDataBase* a = ::GetDataBase(docA);
    IDataBase* b = ::GetDataBase(docB);
    const std::string path = temp.File("styles.pglb");
    InterfacePtr<ILibrary> library;
    IDataBase* lib = nullptr;
    LibraryAssetID card = kInvalidLibraryAssetID;

    LibraryHistoryTest()
    {
        ILibrary* made = nullptr;
        EXPECT_EQ(manager->CreateLibrary(IDFile(path), &made), kSuccess);
        library.reset(made);
        lib = ::GetDataBase(library);
        EXPECT_EQ(utils->AddPageItems(UIDList(Frame(a)), library, PMString("Card"), &card), kSuccess);
        CmdUtils::ClearHistory(a);
    }
    ~LibraryHistoryTest() override
    {
        if (library)
            manager->CloseLibrary(library);
        DocumentUtils::CloseDocument(docB);
        DocumentUtils::CloseDocument(docA);
    }

    UIDRef Frame(IDataBase* db)
    {
        return PageItemUtils::CreateEmptyFrame(PageItemUtils::GetDocumentRoot(db), PMRectUtils::Make(0, 0, 10, 10));
    }

    /// A step of document A that also writes a value into the library's (or an item's) metadata: the
    /// metadata part is a step of the library's history.
    void StepWithMetadata(const char* value, LibraryAssetID item = kInvalidLibraryAssetID)
    {
        CmdUtils::SequenceContext seq;
        Frame(a);
        InterfacePtr<ILibraryMetaData> data = MetaData(item);
        data->SetValue(PMString("Mark"), PMString(value));
    }
    InterfacePtr<ILibraryMetaData> MetaData(LibraryAssetID item)
    {
        if (item == kInvalidLibraryAssetID)
            return InterfacePtr<ILibraryMetaData>(library, PMIID(IID_ILIBRARYMETADATA));
        InterfacePtr<ILibraryItems> items(library, PMIID(IID_ILIBRARYITEMS));
        InterfacePtr<IPMUnknown> asset(items->QueryItem(item));
        return InterfacePtr<ILibraryMetaData>(asset, PMIID(IID_ILIBRARYMETADATA));
    }
    std::string Mark(LibraryAssetID item = kInvalidLibraryAssetID)
    {
        InterfacePtr<ILibraryMetaData> data = MetaData(item);
        PMString value, type;
        return data && data->GetValue(PMString("Mark"), value, type) ? Utf8(value) : "<none>";
    }

    ErrorCode Rename(LibraryAssetID id, const char* name)
    {
        InterfacePtr<ILibraryItems> items(library, PMIID(IID_ILIBRARYITEMS));
        InterfacePtr<IPMUnknown> asset(items->QueryItem(id));
        InterfacePtr<ILibraryItemName> itemName(asset, PMIID(IID_ILIBRARYITEMNAME));
        if (!itemName)
            return kLibraryAssetNotFoundError;
        itemName->SetName(PMString(name));
        return items->UpdateItem(asset, kTrue, 0);
    }

    /// The listed items by name; "<dead>" for an ID that names no item object.
    static std::map<std::string, LibraryAssetID> Listed(ILibrary* lib)
    {
        std::map<std::string, LibraryAssetID> out;
        InterfacePtr<ILibraryItems> items(lib, PMIID(IID_ILIBRARYITEMS));
        for (int32 i = 0; items && i < items->CountItems(); ++i) {
            const LibraryAssetID id = items->GetNthItemID(i);
            InterfacePtr<IPMUnknown> item(items->QueryItem(id));
            InterfacePtr<ILibraryItemName> name(item, PMIID(IID_ILIBRARYITEMNAME));
            out[name ? Utf8(name->GetName()) : "<dead>"] = id;
        }
        return out;
    }
    static std::vector<std::string> Names(ILibrary* lib)
    {
        std::vector<std::string> out;
        for (const auto& n : Listed(lib))
            out.push_back(n.first);
        return out;
    }

    /// Closes the library (which saves it) and opens it again: the names in the file. Fails the test when
    /// the file holds an item object that is not listed.
    std::vector<std::string> Reopened()
    {
        EXPECT_EQ(manager->CloseLibrary(library), kSuccess);
        library.reset();
        ILibrary* opened = nullptr;
        EXPECT_EQ(manager->OpenLibrary(IDFile(path), &opened), kSuccess);
        library.reset(opened);
        lib = ::GetDataBase(library);
        InterfacePtr<ILibraryItems> items(library, PMIID(IID_ILIBRARYITEMS));
        std::vector<UID> listed;
        for (int32 i = 0; i < items->CountItems(); ++i)
            listed.push_back(items->GetItemUID(items->GetNthItemID(i)));
        for (UID uid : lib->GetUIDs()) {
            if (lib->GetClass(uid) == ClassID(kLibraryAssetBoss)) {
                EXPECT_NE(std::find(listed.begin(), listed.end(), uid), listed.end())
                    << "item object " << uid.Get() << " is in the file but not listed";
            }
        }
        return Names(library);
    }

    /// Every listed item places into document B and can be removed: fails the test otherwise.
    void EveryItemPlacesAndRemoves()
    {
        for (const auto& item : Listed(library)) {
            SCOPED_TRACE(item.first);
            UIDList placed(b);
            EXPECT_EQ(utils->PlaceItems(K2Vector<LibraryAssetID>{item.second}, library,
                                        PageItemUtils::GetDocumentRoot(b), placed),
                      kSuccess);
            EXPECT_EQ(utils->RemoveItems(K2Vector<LibraryAssetID>{item.second}, library), kSuccess);
        }
    }
};

using Names_ = std::vector<std::string>;

TEST_F(LibraryHistoryTest, AMetadataStepGoesAheadOverItemsSavedSinceAndTheyStay)
{
    // The library's object holds its item list beside the metadata: an item added, removed or renamed since
    // leaves the metadata step as it was, and undoing or redoing it keeps what the library commands saved.
    struct Case
    {
        const char* name;
        bool onItem; // the step writes the item's metadata, else the library's
        std::function<ErrorCode()> saved;
        Names_ names;
    };
    const Case cases[] = {
        {"the library's, then an item added", false,
         [&] { return utils->AddPageItems(UIDList(Frame(a)), library, PMString("Saved")); }, {"Card", "Saved"}},
        {"the library's, then an item removed", false,
         [&] { return utils->RemoveItems(K2Vector<LibraryAssetID>{card}, library); }, {}},
        {"the library's, then an item renamed", false, [&] { return Rename(card, "Renamed"); }, {"Renamed"}},
        {"the item's, then the item renamed", true, [&] { return Rename(card, "Renamed"); }, {"Renamed"}},
    };
    int written = 0;
    for (const bool betweenUndoAndRedo : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (betweenUndoAndRedo ? ", between the undo and the redo" : ""));
            // Each case starts from "Card" alone, with no history.
            if (Names(library).empty()) {
                ASSERT_EQ(utils->AddPageItems(UIDList(Frame(a)), library, PMString("Card"), &card), kSuccess);
                CmdUtils::ClearHistory(a);
            }
            const LibraryAssetID on = c.onItem ? card : kInvalidLibraryAssetID;
            const std::string was = Mark(on), value = std::to_string(++written);
            StepWithMetadata(value.c_str(), on);
            if (betweenUndoAndRedo) {
                ASSERT_EQ(CmdUtils::Undo(lib), kSuccess);
            }
            ASSERT_EQ(c.saved(), kSuccess);
            EXPECT_TRUE(betweenUndoAndRedo ? CmdUtils::CanRedo(lib) : CmdUtils::CanUndo(lib));
            ASSERT_EQ(betweenUndoAndRedo ? CmdUtils::Redo(lib) : CmdUtils::Undo(lib), kSuccess);
            EXPECT_EQ(Mark(on), betweenUndoAndRedo ? value : was);
            EXPECT_EQ(Names(library), c.names);
            EXPECT_EQ(Reopened(), c.names) << "the file holds what was saved";
            EveryItemPlacesAndRemoves();
        }
    }
}

TEST_F(LibraryHistoryTest, AMetadataStepIsRefusedWhenItsMetadataChangedSince)
{
    for (const LibraryAssetID on : {kInvalidLibraryAssetID, card}) {
        SCOPED_TRACE(on == kInvalidLibraryAssetID ? "the library's" : "the item's");
        StepWithMetadata("1", on);
        InterfacePtr<ILibraryMetaData> data = MetaData(on);
        data->SetValue(PMString("Mark"), PMString("direct"));
        EXPECT_FALSE(CmdUtils::CanUndo(lib));
        EXPECT_EQ(CmdUtils::Undo(lib), ErrorCode(kHistoryChangedError));
        EXPECT_EQ(Mark(on), "direct");
        CmdUtils::ClearHistory(lib);
    }
}

TEST_F(LibraryHistoryTest, UndoingAStepOfARemovedItemBringsNoObjectBack)
{
    StepWithMetadata("data", card);
    ASSERT_EQ(utils->RemoveItems(K2Vector<LibraryAssetID>{card}, library), kSuccess);
    EXPECT_FALSE(CmdUtils::CanUndo(lib));
    EXPECT_EQ(CmdUtils::Undo(lib), ErrorCode(kHistoryChangedError));
    EXPECT_EQ(Names(library), Names_{});
    EXPECT_EQ(Reopened(), Names_{}); // and no unlisted item object in the file
}

TEST_F(LibraryHistoryTest, ARedoDoesNotTakeAFrameOffAnotherDocumentsPageList)
{
    // A step of A's history makes a frame in B too.
    {
        CmdUtils::SequenceContext seq;
        Frame(a);
        Frame(b);
    }
    const UIDRef rootB = PageItemUtils::GetDocumentRoot(b);
    ASSERT_EQ(CmdUtils::Undo(a), kSuccess);
    const UIDRef own = Frame(b); // B's own step
    ASSERT_TRUE(CmdUtils::CanUndo(b));
    EXPECT_FALSE(CmdUtils::CanRedo(a));
    EXPECT_EQ(CmdUtils::Redo(a), ErrorCode(kHistoryChangedError));
    InterfacePtr<IHierarchy> node(rootB, PMIID(IID_IHIERARCHY));
    ASSERT_EQ(node->GetChildCount(), 1);
    EXPECT_EQ(node->GetChildUID(0), own.GetUID());

    // Once B's step is undone, A's redo finds B's page list as its undo left it, and goes ahead.
    ASSERT_EQ(CmdUtils::Undo(b), kSuccess);
    EXPECT_TRUE(CmdUtils::CanRedo(a));
    ASSERT_EQ(CmdUtils::Redo(a), kSuccess);
    EXPECT_EQ(node->GetChildCount(), 1);
    EXPECT_NE(node->GetChildUID(0), own.GetUID());
}

} // namespace
