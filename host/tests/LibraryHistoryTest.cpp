// Undo and redo beside the library commands that save at once: a step is never undone or redone over a
// change made since it was recorded (an item added, removed or renamed, a page list another step changed).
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

TEST_F(LibraryHistoryTest, AnItemAddedBetweenTheUndoAndTheRedoOfALibraryStepStays)
{
    StepWithMetadata("1");
    ASSERT_EQ(CmdUtils::Undo(lib), kSuccess);
    EXPECT_EQ(Mark(), "<none>");
    ASSERT_EQ(utils->AddPageItems(UIDList(Frame(a)), library, PMString("SavedBetween")), kSuccess);
    // The redo would put the item list back as the step left it: it is refused and changes nothing.
    EXPECT_FALSE(CmdUtils::CanRedo(lib));
    EXPECT_EQ(CmdUtils::Redo(lib), ErrorCode(kHistoryChangedError));
    EXPECT_EQ(Mark(), "<none>");
    EXPECT_EQ(Names(library), (Names_{"Card", "SavedBetween"}));
    EXPECT_EQ(Reopened(), (Names_{"Card", "SavedBetween"}));

    // The same after an undo and redo: a later undo does not take back an item added since.
    StepWithMetadata("2");
    ASSERT_EQ(CmdUtils::Undo(lib), kSuccess);
    ASSERT_EQ(CmdUtils::Redo(lib), kSuccess);
    EXPECT_EQ(Mark(), "2");
    ASSERT_EQ(utils->AddPageItems(UIDList(Frame(a)), library, PMString("After")), kSuccess);
    EXPECT_FALSE(CmdUtils::CanUndo(lib));
    EXPECT_EQ(CmdUtils::Undo(lib), ErrorCode(kHistoryChangedError));
    EXPECT_EQ(Mark(), "2");
    EXPECT_EQ(Reopened(), (Names_{"After", "Card", "SavedBetween"}));
    EveryItemPlacesAndRemoves();
}

TEST_F(LibraryHistoryTest, AnItemRemovedBetweenTheUndoAndTheRedoStaysRemovedAndLeavesNoDeadEntry)
{
    StepWithMetadata("1");
    ASSERT_EQ(CmdUtils::Undo(lib), kSuccess);
    ASSERT_EQ(utils->AddPageItems(UIDList(Frame(a)), library, PMString("Second")), kSuccess);
    ASSERT_EQ(utils->RemoveItems(K2Vector<LibraryAssetID>{card}, library), kSuccess);
    EXPECT_EQ(CmdUtils::Redo(lib), ErrorCode(kHistoryChangedError));
    EXPECT_EQ(Names(library), (Names_{"Second"}));
    EveryItemPlacesAndRemoves();
    EXPECT_EQ(Reopened(), Names_{});
}

TEST_F(LibraryHistoryTest, ARenameSavedByUpdateItemIsNotTakenBackByARedo)
{
    StepWithMetadata("data", card);
    ASSERT_EQ(CmdUtils::Undo(lib), kSuccess);
    EXPECT_EQ(Mark(card), "<none>");
    ASSERT_EQ(Rename(card, "Renamed"), kSuccess);
    EXPECT_EQ(CmdUtils::Redo(lib), ErrorCode(kHistoryChangedError));
    EXPECT_EQ(Names(library), (Names_{"Renamed"}));
    EXPECT_EQ(Reopened(), (Names_{"Renamed"}));

    // Renamed after the step, before any undo: the undo is refused.
    StepWithMetadata("more", card);
    ASSERT_EQ(Rename(card, "Again"), kSuccess);
    EXPECT_FALSE(CmdUtils::CanUndo(lib));
    EXPECT_EQ(CmdUtils::Undo(lib), ErrorCode(kHistoryChangedError));
    EXPECT_EQ(Mark(card), "more");
    EXPECT_EQ(Reopened(), (Names_{"Again"}));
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
