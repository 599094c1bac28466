/*
 * Drags page items and library items between the fixture's panels with DragDropSession and checks
 * the names each library ends up with, the alerts shown and what reaches the file. Dropping onto
 * the package library an item whose first dragged item has a usable tag matching existing item
 * names shows a three-button question. The answer queued with CAlert::QueueAnswer picks 1 to
 * replace the matching items, 2 to add beside them or 3 to cancel. Every other drop adds without
 * asking. Names reads item names in library order, and ReopenLibrary checks that a result was
 * saved.
 */
#include "AttributeCodeNames.h"
#include "DragDropSession.h"
#include "IFlavorData.h"
#include "ILibraryExtension.h"
#include "ILibraryExtensionUtils.h"
#include "ILibraryItemName.h"
#include "IQvStylingUtils.h"
#include "LibraryFlavorData.h"
#include "LibraryPanelFixture.h"

#include "FileFaultInjector.h"

#include <algorithm>
#include <cerrno>
#include <string>

#include <vector>

namespace Code = AttributeCodes;

namespace {

/// Page items and package items dropped on the library panels of the fixture's "Packages" (marked a
/// package library here, with a second item named "B") and "More".
class LibraryDropTest : public LibraryPanelTest
{
protected:
    // The second "B" added in SetUp, so the package library starts as A, B, C, B and a drop of the
    // tagged frame matches two items.
    LibraryAssetID b2 = kInvalidLibraryAssetID;
    // A document frame tagged "B"; dropping it is what raises the question in most tests.
    UIDRef tagged;

    // Setting kGildensFlavor on library is what marks it the package library; "More" (second) gets
    // no flavor, so drops there never ask.
    void SetUp() override
    {
        LibraryPanelTest::SetUp();
        InterfacePtr<IFlavorData> flavor(library, PMIID(IID_IFLAVORDATA));
        ASSERT_TRUE(flavor);
        flavor->SetFlavor(kGildensFlavor);
        InterfacePtr<ILibraryCmdUtils> commands(LibraryUtils::QueryLibraryCmdUtils());
        // Adds a copy of target as a second item named "B"; its asset id lands in b2.
        ASSERT_EQ(commands->AddPageItems(UIDList(target), library, PMString("B"), &b2), kSuccess);
        tagged = PageItemUtils::CreateEmptyFrame(PageItemUtils::GetDocumentRoot(::GetDataBase(doc)),
                                                 PMRectUtils::Make(0, 100, 40, 140));
        Tag(tagged, "B");
    }
    void TearDown() override
    {
        // Modifier keys are set through a static call on DragDropSession, so they are cleared here
        // to keep one test's keys from reaching the next.
        DragDropSession::SetModifierKeys(0);
        LibraryPanelTest::TearDown();
    }

    // kDontTranslateDuringCall keeps the tag name exactly as given, including the lower-case and
    // empty names used below.
    void Tag(const UIDRef& item, const char* name)
    {
        InterfacePtr<IQvStylingUtils> styling(UtilsBoss::QueryUtils<IQvStylingUtils>());
        ASSERT_EQ(styling->TagItemsWithGilden(UIDList(item), library, PMString(name, PMString::kDontTranslateDuringCall)),
                  kSuccess);
    }

    // Reads every item name in the library's own order as UTF-8, so tests can assert both which
    // items exist and where a new one was placed.
    static std::vector<std::string> Names(ILibrary* lib)
    {
        InterfacePtr<ILibraryItems> items(lib, PMIID(IID_ILIBRARYITEMS));
        std::vector<std::string> out;
        for (int32 i = 0; i < items->CountItems(); ++i) {
            InterfacePtr<ILibraryItemName> name(InterfacePtr<IPMUnknown>(items->QueryItem(items->GetNthItemID(i))), PMIID(IID_ILIBRARYITEMNAME));
            out.push_back(name->GetName().GetUTF8String());
        }
        return out;
    }

    /// Drags page items onto a library's panel and drops them; the drop's error code.
    ErrorCode DropPageItems(const UIDList& items, ILibrary* onto)
    {
        DragDropSession drag;
        EXPECT_TRUE(drag.StartWithPageItems(items, PMPoint(5, 105)));
        EXPECT_TRUE(drag.MoveTo(LibraryPanels::GetItemList(onto), PMPoint()).IsAccepted());
        // Starts as kFailure so a Drop that never writes the code reads as a failed drop.
        ErrorCode error = kFailure;
        EXPECT_TRUE(drag.Drop(&error));
        return error;
    }
    /// Closes the library (saving it) and opens its file again.
    void ReopenLibrary()
    {
        // The file must be taken before CloseLibrary, after which library is reset.
        const IDFile file = library->GetSysFile();
        ASSERT_EQ(manager->CloseLibrary(library), kSuccess);
        library.reset();
        ILibrary* reopened = nullptr;
        ASSERT_EQ(manager->OpenLibrary(file, &reopened), kSuccess);
        library.reset(reopened);
    }
};

// Answer 1 replaces: both "B" items go and the new item takes the name "B" at the end, giving A,
// C, B. The alert quotes the matching name and offers three buttons, Cancel last.
TEST_F(LibraryDropTest, YesReplacesTheSameNamedItemsAndNamesTheNewOneAfterThem)
{
    // Answers are queued before the drop, since the alert is shown and answered during Drop.
    CAlert::QueueAnswer(1);
    EXPECT_EQ(DropPageItems(UIDList(tagged), library), kSuccess);
    EXPECT_EQ(Names(library), (std::vector<std::string>{"A", "C", "B"}));
    const auto shown = CAlert::GetShownAlerts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].message.GetUTF8String().find("\"B\""), std::string::npos) << shown[0].message.GetUTF8String();
    ASSERT_EQ(shown[0].buttons.size(), 3u);
    EXPECT_EQ(shown[0].buttons[2].GetUTF8String(), "Cancel");
    EXPECT_EQ(shown[0].iconType, 4);

    // The rename is saved with the library: reopened, it still reads so.
    ASSERT_NO_FATAL_FAILURE(ReopenLibrary());
    EXPECT_EQ(Names(library), (std::vector<std::string>{"A", "C", "B"}));
}

// Each pass makes a different save of the drop fail with ENOSPC. The library must never lose every
// "B", a replace left with more than one "B" must not report success, and the file must hold what
// the open library shows. Each pass starts from what the previous one left.
TEST_F(LibraryDropTest, YesKeepsTheReplacedItemsUntilTheNewOneIsSavedAndReportsAFailedSave)
{
    // The drop saves the library three times (the new item, its name, the removal); each fails in turn.
    for (int nth = 1; nth <= 3; ++nth) {
        SCOPED_TRACE("save " + std::to_string(nth) + " fails");
        const auto count = [](const std::vector<std::string>& names) {
            return std::count(names.begin(), names.end(), std::string("B"));
        };
        const std::vector<std::string> before = Names(library);
        ASSERT_GE(count(before), 1);
        CAlert::QueueAnswer(1);
        ErrorCode dropped = kSuccess;
        {
            // The injector lives only for the drop, so ReopenLibrary below saves normally; Fired
            // proves the nth write was actually reached.
            testkit::FileFaultInjector full(AtomicFileWriter::Step::kWrite, ENOSPC, nth);
            dropped = DropPageItems(UIDList(tagged), library);
            EXPECT_TRUE(full.Fired());
        }
        // Either the old packages or the new one: never none. A replace left half done says so.
        const std::vector<std::string> after = Names(library);
        EXPECT_GE(count(after), 1);
        if (count(after) != 1) {
            EXPECT_NE(dropped, kSuccess);
        }
        ASSERT_NO_FATAL_FAILURE(ReopenLibrary());
        EXPECT_EQ(Names(library), after) << "in the file";
    }
}

// Answer 2 keeps both "B" items and appends the new one as "Untitled"; answer 3 adds nothing yet
// still returns kSuccess. Each drop shows one question, two in all.
TEST_F(LibraryDropTest, NoAddsBesideAndCancelAddsNothing)
{
    CAlert::QueueAnswer(2);
    EXPECT_EQ(DropPageItems(UIDList(tagged), library), kSuccess);
    EXPECT_EQ(Names(library), (std::vector<std::string>{"A", "B", "C", "B", "Untitled"}));

    CAlert::QueueAnswer(3);
    EXPECT_EQ(DropPageItems(UIDList(tagged), library), kSuccess) << "a cancelled drop is done";
    EXPECT_EQ(Names(library), (std::vector<std::string>{"A", "B", "C", "B", "Untitled"}));
    EXPECT_EQ(CAlert::GetShownAlerts().size(), 2u);
}

// None of these drops asks: an untagged item, one tagged "untitled", one tagged with an empty
// name, a tagged item dropped on "More", and a list whose first item is untagged. The four drops
// onto the package library each append "Untitled"; the one on "More" appends one there.
TEST_F(LibraryDropTest, ItemsWithoutAUsableTagOrOnAPlainLibraryAreAddedWithoutAQuestion)
{
    const UIDRef root = PageItemUtils::GetDocumentRoot(::GetDataBase(doc));
    const UIDRef untagged = PageItemUtils::CreateEmptyFrame(root, PMRectUtils::Make(50, 100, 90, 140));
    const UIDRef untitled = PageItemUtils::CreateEmptyFrame(root, PMRectUtils::Make(50, 100, 90, 140));
    Tag(untitled, "untitled");
    const UIDRef nameless = PageItemUtils::CreateEmptyFrame(root, PMRectUtils::Make(50, 100, 90, 140));
    Tag(nameless, "");

    EXPECT_EQ(DropPageItems(UIDList(untagged), library), kSuccess);
    EXPECT_EQ(DropPageItems(UIDList(untitled), library), kSuccess);
    EXPECT_EQ(DropPageItems(UIDList(nameless), library), kSuccess);
    EXPECT_EQ(DropPageItems(UIDList(tagged), second), kSuccess); // "More" is no package library
    // Only the first dragged item's tag counts.
    UIDList untaggedFirst(::GetDataBase(doc));
    untaggedFirst.Append(untagged.GetUID());
    untaggedFirst.Append(tagged.GetUID());
    EXPECT_EQ(DropPageItems(untaggedFirst, library), kSuccess);

    EXPECT_TRUE(CAlert::GetShownAlerts().empty());
    EXPECT_EQ(Names(library), (std::vector<std::string>{"A", "B", "C", "B", "Untitled", "Untitled", "Untitled",
                                                        "Untitled"}));
    EXPECT_EQ(Names(second), (std::vector<std::string>{"Far", "Untitled"}));
}

// The package data given to item a travels with it: on "More" the copy's only enabled code is
// kParagraphStyles, since kCharacterStyles was stored with 0. The package library keeps its items,
// so the drop copies.
TEST_F(LibraryDropTest, APackageItemGoesToAnotherPanelWithItsPackageData)
{
    InterfacePtr<ILibraryExtensionUtils> extension(UtilsBoss::QueryUtils<ILibraryExtensionUtils>());
    // kFalse stores the entries without a shortcut, so the key and modifiers that follow are not
    // kept.
    ASSERT_EQ(extension->SetPackageData(ItemRef(library, a), {{Code::kParagraphStyles, 1}, {Code::kCharacterStyles, 0}},
                                        kFalse, 0, 0, nullptr),
              kSuccess);
    LibraryPanels::SelectItems(library, {a});

    DragDropSession drag;
    ASSERT_TRUE(drag.Start(LibraryPanels::GetItemList(library), PMPoint()));
    // Not back onto its own panel.
    EXPECT_FALSE(drag.MoveTo(LibraryPanels::GetItemList(library), PMPoint()).IsAccepted());
    EXPECT_TRUE(drag.MoveTo(LibraryPanels::GetItemList(second), PMPoint()).IsAccepted());
    ErrorCode error = kFailure;
    ASSERT_TRUE(drag.Drop(&error));
    EXPECT_EQ(error, kSuccess);
    ASSERT_EQ(Names(second), (std::vector<std::string>{"Far", "A"}));
    InterfacePtr<ILibraryItems> items(second, PMIID(IID_ILIBRARYITEMS));
    // Index 1 is the dropped item, after the existing "Far".
    InterfacePtr<ILibraryExtension> data(InterfacePtr<IPMUnknown>(items->QueryItem(items->GetNthItemID(1))), PMIID(IID_ILIBRARYEXTENSION));
    ASSERT_TRUE(data);
    EXPECT_EQ(data->GetEnabledCodes(), K2Vector<int32>{Code::kParagraphStyles});
    EXPECT_EQ(Names(library), (std::vector<std::string>{"A", "B", "C", "B"}));
}

// An item without package data, dragged from "More" to the package library, is appended under its
// own name with no question.
TEST_F(LibraryDropTest, APlainItemIsLeftToTheHostsHelper)
{
    LibraryPanels::SelectItems(second, {far});
    DragDropSession drag;
    ASSERT_TRUE(drag.Start(LibraryPanels::GetItemList(second), PMPoint()));
    EXPECT_TRUE(drag.MoveTo(LibraryPanels::GetItemList(library), PMPoint()).IsAccepted());
    ErrorCode error = kFailure;
    ASSERT_TRUE(drag.Drop(&error));
    EXPECT_EQ(error, kSuccess);
    EXPECT_EQ(Names(library), (std::vector<std::string>{"A", "B", "C", "B", "Far"}));
    EXPECT_TRUE(CAlert::GetShownAlerts().empty());
}

} // namespace
