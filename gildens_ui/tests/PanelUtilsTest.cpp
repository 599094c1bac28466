#include "AttributeCodeNames.h"
#include "LibraryPanelFixture.h"

#include "CmdUtils.h"
#include "CommandJournal.h"
#include "ErrorUtils.h"
#include "IGeometryUtils.h"
#include "IGildenPersistInfo.h"
#include "IHierarchy.h"
#include "ILibraryExtension.h"
#include "ILibraryExtensionUtils.h"
#include "IQvPanelUIUtils.h"
#include "IQvStylingUtils.h"
#include "IWidgetParent.h"

namespace Code = AttributeCodes;

namespace {

class PanelUtilsTest : public LibraryPanelTest
{
protected:
    InterfacePtr<IQvPanelUIUtils> utils;
    void SetUp() override
    {
        LibraryPanelTest::SetUp();
        utils.reset(UtilsBoss::QueryUtils<IQvPanelUIUtils>());
        ASSERT_TRUE(utils);
    }
    /// The page items of the document's root after the first n.
    UIDList ItemsAfter(int32 n) const
    {
        InterfacePtr<IHierarchy> root(PageItemUtils::GetDocumentRoot(::GetDataBase(doc)), PMIID(IID_IHIERARCHY));
        UIDList out(::GetDataBase(doc));
        for (int32 i = n; root && i < root->GetChildCount(); ++i)
            out.Append(root->GetChildUID(i));
        return out;
    }
};

TEST_F(PanelUtilsTest, PanelsFollowTheOpenLibrariesAndTheVisibleOneIsFound)
{
    ASSERT_TRUE(Panel(0) && Panel(1));
    EXPECT_EQ(utils->GetLibraryPanelRefOfLibrary(library), ::GetUIDRef(Panel(0)));
    EXPECT_EQ(utils->GetLibraryPanelRefOfLibrary(second), ::GetUIDRef(Panel(1)));
    EXPECT_EQ(utils->GetVisibleLibraryPanelRef(), ::GetUIDRef(Panel(0)));

    Panel(0)->Hide();
    EXPECT_EQ(utils->GetVisibleLibraryPanelRef(), ::GetUIDRef(Panel(1)));
    EXPECT_EQ(utils->GetLibraryPanelRef(nullptr), ::GetUIDRef(Panel(1)));
    // The hidden panel is still in the full list.
    EXPECT_EQ(utils->GetLibraryPanelRefOfLibrary(library), ::GetUIDRef(Panel(0)));

    // A row finds its panel through its parents; the library comes back with a reference.
    EXPECT_EQ(utils->GetLibraryPanelRef(Row(Panel(1), 0)), ::GetUIDRef(Panel(1)));
    InterfacePtr<ILibrary> shown(utils->QueryLibraryOfPanel(::GetUID(Panel(1))));
    EXPECT_EQ(shown.get(), second.get());
    EXPECT_EQ(utils->QueryLibraryOfPanel(kInvalidUID), nullptr);

    // The newest panel is the last opened; closing a library closes its panel.
    InterfacePtr<IControlView> newest(utils->GetNewestLibraryPanelView());
    EXPECT_EQ(newest.get(), Panel(1));
    ASSERT_EQ(manager->CloseLibrary(second), kSuccess);
    EXPECT_EQ(utils->GetLibraryPanelRefOfLibrary(second), UIDRef::gNull);
    EXPECT_FALSE(Panels()->IsPanelWithWidgetIDOpen(WidgetID(0x8666)));
    EXPECT_EQ(utils->GetVisibleLibraryPanelRef(), UIDRef::gNull);
    second.reset();

    // The panel of a window: the window holds a frame that holds the panel.
    Panel(0)->Show();
    const uint64 window = Panels()->GetWindowRef(WidgetID(0x8665));
    EXPECT_EQ(utils->GetLibraryPanelRefInWindow(window), ::GetUIDRef(Panel(0)));
    EXPECT_EQ(utils->GetLibraryPanelRefInWindow(window + 100), UIDRef::gNull);
    Select(Panel(0), {1});
    EXPECT_EQ(utils->CountSelectedItemsInWindow(window), 1);
}

TEST_F(PanelUtilsTest, SelectedItemNeedsExactlyOneRowAndGivesItsCodesAndName)
{
    K2Vector<int32> codes{-5};
    PMString name("untouched");
    UID panel = kInvalidUID;

    // Nothing selected, then two rows: -1 with the outputs untouched; all selected IDs in selection order.
    EXPECT_EQ(utils->CountSelectedItems(Row(Panel(0), 0)), 0);
    EXPECT_EQ(utils->GetSelectedItemOfPanel(Row(Panel(0), 0), codes, name, panel), kInvalidLibraryAssetID);
    Select(Panel(0), {2, 0});
    EXPECT_EQ(utils->CountSelectedItems(Row(Panel(0), 0)), 2);
    EXPECT_EQ(utils->GetSelectedItemOfLibrary(library, codes, &name), kInvalidLibraryAssetID);
    EXPECT_EQ(codes, K2Vector<int32>{-5});
    EXPECT_EQ(name, PMString("untouched"));
    K2Vector<LibraryAssetID> ids;
    utils->GetSelectedItemIDsOfLibrary(library, ids);
    EXPECT_EQ(ids, (K2Vector<LibraryAssetID>{c, a}));
    ids.clear();
    utils->GetSelectedItemIDs(Row(Panel(0), 1), ids, panel);
    EXPECT_EQ(ids, (K2Vector<LibraryAssetID>{c, a}));
    EXPECT_EQ(panel, ::GetUID(Panel(0)));

    // One item without entries: the engine's defaults; with entries all unticked: an empty list.
    InterfacePtr<IQvStylingUtils> engine(UtilsBoss::QueryUtils<IQvStylingUtils>());
    Select(Panel(0), {1});
    EXPECT_EQ(utils->GetSelectedItemOfPanel(Panel(0), codes, name, panel), b);
    EXPECT_EQ(codes, engine->GetDefaultAttributeCodes());
    EXPECT_EQ(name, PMString("B"));
    InterfacePtr<ILibraryExtensionUtils> extension(UtilsBoss::QueryUtils<ILibraryExtensionUtils>());
    ASSERT_EQ(extension->SetPackageData(ItemRef(library, b), {{Code::kTextStyle, 0}, {Code::kTableStyle, 0}}, kFalse, 0,
                                        0, nullptr),
              kSuccess);
    PMString kept("kept");
    EXPECT_EQ(utils->GetSelectedItemOfLibrary(library, codes, nullptr), b);
    EXPECT_TRUE(codes.empty());
    ASSERT_EQ(extension->SetPackageData(ItemRef(library, b), {{Code::kTextStyle, 1}, {Code::kTableStyle, 0}}, kFalse, 0,
                                        0, nullptr),
              kSuccess);
    EXPECT_EQ(utils->GetSelectedItemOfVisiblePanel(nullptr, codes, kept, panel), b);
    EXPECT_EQ(codes, K2Vector<int32>{Code::kTextStyle});
    InterfacePtr<ILibraryExtension> data(utils->QuerySelectedPackageData(Row(Panel(0), 0)));
    EXPECT_TRUE(data);
    EXPECT_EQ(utils->GetSelectedItemOfVisibleLibrary(codes, name, panel), b);

    // The selection follows its item when the rows change.
    InterfacePtr<ILibraryCmdUtils> cmdUtils(LibraryUtils::QueryLibraryCmdUtils());
    ASSERT_EQ(cmdUtils->RemoveItems({a}, library), kSuccess);
    EXPECT_EQ(utils->GetSelectedItemOfLibrary(library, codes, &name), b);
}

TEST_F(PanelUtilsTest, NoPanelOrListGivesTheNeutralResults)
{
    ASSERT_EQ(manager->CloseLibrary(second), kSuccess);
    ASSERT_EQ(manager->CloseLibrary(library), kSuccess);
    second.reset();
    library.reset();
    K2Vector<int32> codes{1};
    PMString name("n");
    UID panel = kInvalidUID;
    EXPECT_EQ(utils->CountSelectedItems(nullptr), -1);
    EXPECT_EQ(utils->GetSelectedItemOfPanel(nullptr, codes, name, panel), kInvalidLibraryAssetID);
    EXPECT_EQ(codes, K2Vector<int32>{1});
    EXPECT_EQ(name, PMString("n"));
    EXPECT_EQ(utils->QuerySelectedPackageData(nullptr), nullptr);
    EXPECT_EQ(utils->GetNewestLibraryPanelView(), nullptr);
    EXPECT_EQ(utils->GetVisibleLibraryPanelView(), nullptr);
    EXPECT_EQ(utils->GetLibraryPanelRefOfLibrary(nullptr), UIDRef::gNull);
}

TEST_F(PanelUtilsTest, PlaceAndTagTagsEachItemAndAFailureTakesTheWholeSequenceBackAndIsReturned)
{
    IDataBase* db = ::GetDataBase(doc);
    CmdUtils::ClearHistory(db);
    const int32 before = ItemsAfter(0).Length();
    EXPECT_EQ(utils->PlaceAndTagItems({a, c}, library, nullptr), kSuccess);
    EXPECT_EQ(CmdUtils::CountUndoSteps(db), 1);
    const UIDList placed = ItemsAfter(before);
    ASSERT_EQ(placed.Length(), 2);
    const char* names[] = {"A", "C"};
    for (int32 i = 0; i < 2; ++i) {
        InterfacePtr<IGildenPersistInfo> tag(placed.GetRef(i), PMIID(IID_IGILDENPERSISTINFO));
        ASSERT_TRUE(tag);
        EXPECT_EQ(tag->GetLibraryName(), PMString("Packages"));
        EXPECT_EQ(tag->GetItemName(), PMString(names[i]));
    }

    // The second item fails: the loop ends there, the third is not tried, and the sequence, which ends with
    // the error set, is taken back whole by the host (one action, one step, whole or not at all), the first
    // placement and its tag with it. The error reaches the caller, and stays in the global error code.
    testkit::CommandJournal journal;
    EXPECT_EQ(utils->PlaceAndTagItems({b, 999, c}, library, nullptr), kFailure);
    EXPECT_EQ(ErrorUtils::PMGetGlobalErrorCode(), kFailure);
    EXPECT_EQ(journal.Count(ClassID(kPlaceLibraryItemsCmdBoss)), 1) << journal.Describe();
    EXPECT_EQ(ItemsAfter(before).Length(), 2);
    EXPECT_EQ(CmdUtils::CountUndoSteps(db), 1);
}

TEST_F(PanelUtilsTest, PlaceAtAPointPutsTheCentreOfThePlacedItemsThere)
{
    const int32 before = ItemsAfter(0).Length();
    const PMPoint point(300, 400);
    utils->PlaceAndTagItems({b}, library, &point);
    const UIDList placed = ItemsAfter(before);
    ASSERT_EQ(placed.Length(), 1);
    InterfacePtr<IGeometryUtils> geometry(UtilsBoss::QueryUtils<IGeometryUtils>());
    PMRect bounds;
    ASSERT_TRUE(geometry->GetBounds(placed.GetRef(0), &bounds));
    EXPECT_EQ(PMRectUtils::GetCenter(bounds), point);
}

TEST_F(PanelUtilsTest, ConfirmAutoSelectShowsTheLabelAndAnswersCancelAsFalse)
{
    CAlert::QueueAnswer(2);
    EXPECT_FALSE(utils->ConfirmAutoSelect(PMString("Match Width", PMString::kDontTranslateDuringCall)));
    CAlert::QueueAnswer(1);
    EXPECT_TRUE(utils->ConfirmAutoSelectBoth());
    const auto shown = CAlert::GetShownAlerts();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].message.GetUTF8String(), "Match Width needs \"Match Width\" as well. Select it?");
    EXPECT_EQ(shown[0].buttons, (std::vector<PMString>{PMString("OK"), PMString("Cancel")}));
}

} // namespace
