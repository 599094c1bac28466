/*
 * Tests the data-exchange handler boss kQvGildensDataExchangeHandlerBoss, and how a drag from a
 * library picks its source handler by the library's flavor. A fixture builds one-item libraries in
 * a temp folder, marks each one with the package flavor or the page-item flavor, and turns the
 * flavor switch back on after each test. The first test calls the handler directly and fills it
 * through its ILibrarySource. The second starts a drag session from one library and moves it over
 * another, checking which handler carries the drag and whether the target accepts it.
 */
#include "CQvDataExchangeHandler.h"
#include "DragDropSession.h"
#include "IControlView.h"
#include "IDragDropController.h"
#include "ILibrary.h"
#include "ILibraryItems.h"
#include "ILibrarySource.h"
#include "IQvGildenFlavorSwitch.h"
#include "LibraryFlavorData.h"
#include "LibraryUtils.h"
#include "ObjectModel.h"
#include "PageItemUtils.h"
#include "StylingTestSupport.h"
#include "TempFolder.h"

namespace {

class StyleDataExchHandlerTest : public StylingTest
{
protected:
    testkit::TempFolder fTemp{"style-dnd"};

    // Turns the flavor switch back on, so a test that sets it to kFalse leaves that setting behind
    // for no later test; the check skips this when the switch is not found.
    void TearDown() override
    {
        InterfacePtr<IQvGildenFlavorSwitch> flavorSwitch(QueryGildenFlavorSwitch());
        if (flavorSwitch)
            flavorSwitch->Set(kTrue);
        StylingTest::TearDown();
    }

    /// A library of one item (an empty frame named "Pkg"), marked a package when asked.
    InterfacePtr<ILibrary> MakeLibrary(const std::string& name, bool package, LibraryAssetID* id)
    {
        InterfacePtr<ILibraryCmdUtils> utils(LibraryUtils::QueryLibraryCmdUtils());
        ILibrary* made = nullptr;
        // The library is created as a file in the fixture's temp folder, under the name given.
        EXPECT_EQ(utils->CreateLibrary(IDFile(fTemp.File(name)), &made), kSuccess);
        InterfacePtr<ILibrary> library(made);
        PMRect r;
        r.right = r.bottom = 10;
        // A 10 by 10 empty frame in the document is the library's one item; AddPageItems stores it
        // under the name "Pkg" and writes its asset ID through id.
        const UIDRef frame = PageItemUtils::CreateEmptyFrame(PageItemUtils::GetDocumentRoot(fDb), r);
        EXPECT_EQ(utils->AddPageItems(UIDList(frame), library, PMString("Pkg"), id), kSuccess);
        InterfacePtr<IFlavorData> flavor(library, PMIID(IID_IFLAVORDATA));
        // The flavor set here on the library is what the drag test later sees reported by the
        // session's source handler.
        flavor->SetFlavor(package ? kGildensFlavor : kPageItemFlavor);
        return library;
    }
};

TEST_F(StyleDataExchHandlerTest, ReportsThePackageFlavorWhateverTheSwitchAndForwardsTheRest)
{
    InterfacePtr<IDataExchangeHandler> handler(
        CreateObject2<IDataExchangeHandler>(ClassID(kQvGildensDataExchangeHandlerBoss)));
    ASSERT_TRUE(handler);
    InterfacePtr<IQvGildenFlavorSwitch> flavorSwitch(QueryGildenFlavorSwitch());
    // The handler reports kGildensFlavor with the switch off and with it on alike.
    flavorSwitch->Set(kFalse);
    EXPECT_EQ(handler->GetFlavor(), kGildensFlavor);
    flavorSwitch->Set(kTrue);
    EXPECT_EQ(handler->GetFlavor(), kGildensFlavor);

    // The data live in the boss's library source; the inner handler answers for them.
    LibraryAssetID id = kInvalidLibraryAssetID;
    InterfacePtr<ILibrary> library = MakeLibrary("P.pglb", true, &id);
    // Before anything is set the handler is empty; once its library source holds the library and
    // the item's ID it is not, and Clear empties both the handler and the source's item list.
    EXPECT_TRUE(handler->IsEmpty());
    InterfacePtr<ILibrarySource> source(handler, PMIID(IID_ILIBRARYSOURCE));
    source->Set(library, {id});
    EXPECT_FALSE(handler->IsEmpty());
    handler->Clear();
    EXPECT_TRUE(handler->IsEmpty());
    EXPECT_TRUE(source->GetItemIDs().empty());
    // ImportData with null arguments returns kFailure.
    EXPECT_EQ(handler->ImportData(nullptr, kGildensFlavor, nullptr), kFailure);
}

TEST_F(StyleDataExchHandlerTest, APackageDragIsCarriedByThePackageHandlerAndAPlainOneByTheHost)
{
    // Each pass makes a fresh pair of libraries under their own file names; only the source
    // library of the package pass is marked a package, and the target is plain in both passes.
    for (bool package : {true, false}) {
        SCOPED_TRACE(package ? "package" : "plain");
        LibraryAssetID id = kInvalidLibraryAssetID;
        InterfacePtr<ILibrary> from = MakeLibrary(package ? "From1.pglb" : "From2.pglb", package, &id);
        InterfacePtr<ILibrary> to = MakeLibrary(package ? "To1.pglb" : "To2.pglb", false, &id);
        InterfacePtr<ILibraryItems> items(from, PMIID(IID_ILIBRARYITEMS));
        LibraryPanels::SelectItems(from, {items->GetNthItemID(0)});

        DragDropSession drag;
        // The drag starts from the source library's item list, with its one item selected; the
        // session's controller then yields the source handler, whose flavor follows the source
        // library's.
        ASSERT_TRUE(drag.Start(LibraryPanels::GetItemList(from), PMPoint()));
        InterfacePtr<IDataExchangeHandler> handler(drag.GetController()->QuerySourceHandler());
        EXPECT_EQ(handler->GetFlavor(), package ? kGildensFlavor : kPageItemFlavor);
        InterfacePtr<ILibrarySource> source(handler, PMIID(IID_ILIBRARYSOURCE));
        ASSERT_TRUE(source);
        // One item ID travels in the source: the item selected above.
        EXPECT_EQ(source->GetItemIDs().size(), 1u);
        // The host's own panel helper knows only the page-item flavor.
        EXPECT_EQ(drag.MoveTo(LibraryPanels::GetItemList(to), PMPoint()).IsAccepted(), !package);
    }
}

} // namespace
