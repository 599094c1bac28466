/*
 * Tests the flavor a library and its items report through IFlavorData. Both start with the
 * page-item flavor, and a value set on one object leaves the other alone. A value is saved with
 * the library and read back after reopening, and a metadata entry that cannot be read as a flavor
 * falls back to the page-item flavor. The fixture creates the library at one fixed path in its
 * temp folder and fills it with a single item copied from a text frame in a throwaway document.
 */
#include "CmdUtils.h"
#include "DocumentUtils.h"
#include "IFlavorData.h"
#include "ILibrary.h"
#include "ILibraryItems.h"
#include "ILibraryMetaData.h"
#include "InterfacePtr.h"
#include "LibraryUtils.h"
#include "PageItemUtils.h"
#include "PersistUtils.h"
#include "TableFixture.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

class FlavorDataTest : public ::testing::Test
{
protected:
    // Declared first, so the host is running before the manager and helpers below are queried.
    testkit::ScopedHost host;
    const testkit::TempFolder temp{"flavor"};
    const std::string folder = temp.Path();
    InterfacePtr<ILibraryManager> manager{LibraryUtils::QueryLibraryManager()};
    InterfacePtr<ILibraryCmdUtils> utils{LibraryUtils::QueryLibraryCmdUtils()};


    // Every call gives the same path, so each test makes one library, and
    // FlavorIsSavedWithTheLibrary can reopen it from here.
    IDFile File() const { return IDFile(folder + "/Flavors.pglb"); }

    /// A new library holding one item made of a text frame.
    InterfacePtr<ILibrary> MakeLibrary(LibraryAssetID* id)
    {
        ILibrary* made = nullptr;
        EXPECT_EQ(manager->CreateLibrary(File(), &made), kSuccess);
        InterfacePtr<ILibrary> library(made);
        InterfacePtr<IDocument> doc(DocumentUtils::NewDocument(PMString("Source")));
        const UIDRef root = PageItemUtils::GetDocumentRoot(::GetDataBase(doc));
        const UIDRef frame = PageItemUtils::CreateTextFrame(root, PMRectUtils::Make(0, 0, 50, 20), WideString("x"));
        EXPECT_EQ(utils->AddPageItems(UIDList(frame), library, PMString("Item"), id), kSuccess);
        // The source document is closed once the item is added; the library keeps its copy.
        DocumentUtils::CloseDocument(doc);
        return library;
    }

    static InterfacePtr<IFlavorData> ItemFlavor(ILibrary* library, LibraryAssetID id)
    {
        InterfacePtr<ILibraryItems> items(library, PMIID(IID_ILIBRARYITEMS));
        // The item is reached by its UID in the library's own database.
        return InterfacePtr<IFlavorData>(UIDRef(::GetDataBase(library), items->GetItemUID(id)),
                                         PMIID(IID_IFLAVORDATA));
    }
};

TEST_F(FlavorDataTest, LibraryObjectsOfferThePageItemFlavorUntilAnotherIsSet)
{
    LibraryAssetID id = kInvalidLibraryAssetID;
    InterfacePtr<ILibrary> library = MakeLibrary(&id);
    InterfacePtr<IFlavorData> libraryFlavor(library, PMIID(IID_IFLAVORDATA));
    InterfacePtr<IFlavorData> itemFlavor = ItemFlavor(library, id);
    ASSERT_TRUE(libraryFlavor);
    ASSERT_TRUE(itemFlavor);
    EXPECT_EQ(libraryFlavor->GetFlavor(), kPageItemFlavor);
    EXPECT_EQ(itemFlavor->GetFlavor(), kPageItemFlavor);
    EXPECT_EQ(itemFlavor->CountOtherFlavors(), 0);

    // Each object keeps its own flavor.
    itemFlavor->SetFlavor(29542);
    EXPECT_EQ(itemFlavor->GetFlavor(), 29542);
    EXPECT_EQ(libraryFlavor->GetFlavor(), kPageItemFlavor);

    // Back to the page-item flavor: the metadata entry goes.
    InterfacePtr<ILibraryMetaData> meta(itemFlavor, PMIID(IID_ILIBRARYMETADATA));
    // Counted while the item holds a flavor of its own; going back to the page-item flavor drops
    // one key, so the default is not stored.
    const int32 keys = meta->CountKeys();
    itemFlavor->SetFlavor(kPageItemFlavor);
    EXPECT_EQ(itemFlavor->GetFlavor(), kPageItemFlavor);
    EXPECT_EQ(meta->CountKeys(), keys - 1);
}

TEST_F(FlavorDataTest, FlavorIsSavedWithTheLibrary)
{
    LibraryAssetID id = kInvalidLibraryAssetID;
    {
        InterfacePtr<ILibrary> library = MakeLibrary(&id);
        ItemFlavor(library, id)->SetFlavor(0xFFFF);
        InterfacePtr<IFlavorData>(library, PMIID(IID_IFLAVORDATA))->SetFlavor(7);
        // Closed inside the block so the local pointer is released before the library is reopened
        // from the same file.
        ASSERT_EQ(manager->CloseLibrary(library), kSuccess);
    }
    ILibrary* opened = nullptr;
    ASSERT_EQ(manager->OpenLibrary(File(), &opened), kSuccess);
    InterfacePtr<ILibrary> library(opened);
    EXPECT_EQ(ItemFlavor(library, id)->GetFlavor(), 0xFFFF);
    EXPECT_EQ(InterfacePtr<IFlavorData>(library, PMIID(IID_IFLAVORDATA))->GetFlavor(), 7);
    manager->CloseLibrary(library);
}

TEST_F(FlavorDataTest, DamagedEntryReadsAsThePageItemFlavor)
{
    LibraryAssetID id = kInvalidLibraryAssetID;
    InterfacePtr<ILibrary> library = MakeLibrary(&id);
    InterfacePtr<IFlavorData> flavor = ItemFlavor(library, id);
    InterfacePtr<ILibraryMetaData> meta(flavor, PMIID(IID_ILIBRARYMETADATA));
    // Empty, non-digit, negative, one past 0xFFFF and trailing junk: each one, written straight
    // into the PMFlavor entry, reads back as the page-item flavor.
    for (const char* bad : {"", "abc", "-4", "65536", "12x"}) {
        meta->SetValue(PMString("PMFlavor"), PMString(bad));
        EXPECT_EQ(flavor->GetFlavor(), kPageItemFlavor) << bad;
    }
}

} // namespace
