/*
 * Drives the package dialog of a library item through a DialogDriver, as a user would. The fixture
 * builds two libraries of page-item assets. Run creates the dialog from its resource, points the
 * dialog panel's IUIDData at one item and opens it with a queued modal script. In that script a
 * Dialog wrapper reads the tree's working attribute list and clicks rows found by attribute code.
 * The tests check the starting ticks taken from the styling engine's defaults, the group and
 * frame-size tick rules, the column-code questions, shortcut conflicts that beep, storing in one
 * undo step, and the tree's hierarchy adapter. Most expectations compare the working or stored
 * list as a Describe string.
 */
#include "AttributeCodeNames.h"
#include "CAlert.h"
#include "CmdUtils.h"
#include "DialogDriver.h"
#include "DocumentUtils.h"
#include "GildenUINodeID.h"
#include "Host.h"
#include "IApplication.h"
#include "IAttributeDataList.h"
#include "IControlView.h"
#include "IDialog.h"
#include "IDialogMgr.h"
#include "ILibrary.h"
#include "ILibraryExtension.h"
#include "ILibraryExtensionUtils.h"
#include "ILibraryItems.h"
#include "IPanelControlData.h"
#include "IQvStylingUtils.h"
#include "ISession.h"
#include "IShortcutUtils.h"
#include "ITextControlData.h"
#include "ITreeView.h"
#include "ITriStateControlData.h"
#include "IUIDData.h"
#include "IWindow.h"
#include "InterfacePtr.h"
#include "LibraryUtils.h"
#include "ObjectModel.h"
#include "PageItemUtils.h"
#include "PersistUtils.h"
#include "SystemBeep.h"
#include "TableFixture.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace Code = AttributeCodes;

namespace {

typedef K2Vector<AttributeDataEntry> Entries;
typedef ITriStateControlData::TriState State;
// Short names for the three tri-state values that BoxState returns and the tests compare against.
const State kOff = ITriStateControlData::kUnselected;
const State kMixed = ITriStateControlData::kMixed;
const State kOn = ITriStateControlData::kSelected;

// Writes each entry as "code:enabled" followed by a space, so {{9,0},{70,2}} gives "9:0 70:2 " and
// an empty list gives "". Expected strings in the tests therefore keep the trailing space. In
// these tests a 2 goes with a group whose box shows mixed (see the "1:2" check after a leaf is
// unticked).
std::string Describe(const Entries& entries)
{
    std::string out;
    for (const AttributeDataEntry& e : entries)
        out += std::to_string(e.code) + ":" + std::to_string(e.enabled) + " ";
    return out;
}

/// The package dialog of a library item, open, driven as a user does: its attribute tree, found by node.
class Dialog
{
public:
    // Holds only a reference to the driver, so a Dialog must not outlive it. Reopen makes a new
    // Dialog inside each queued script.
    explicit Dialog(DialogDriver& d) : fDriver(d) {}

    DialogDriver& Driver() { return fDriver; }
    // Looks the tree widget up on every call instead of caching it, so each call sees the current
    // dialog; it is null when the widget is not found.
    IControlView* TreeView() const { return fDriver.Find(kGildenUITreeViewWidgetID); }
    InterfacePtr<ITreeViewMgr> Tree() const { return InterfacePtr<ITreeViewMgr>(TreeView(), PMIID(IID_ITREEVIEWMGR)); }
    Entries Working() const
    {
        // The list the dialog edits before OK, read from the tree view's IAttributeDataList. It is
        // empty when the interface is missing, which the no-item test relies on.
        InterfacePtr<IAttributeDataList> list(TreeView(), PMIID(IID_IATTRIBUTEDATALIST));
        return list ? list->GetEntries() : Entries();
    }
    /// The row of a code's node (borrowed from the tree), null when it is not shown.
    IControlView* Row(int32 code) const
    {
        // Builds the node ID with an empty key, which is enough because node IDs compare by code
        // only. The InterfacePtr drops its reference on return, and the raw pointer stays usable
        // only because the tree holds its own. The result is null for a code whose row is
        // collapsed away.
        InterfacePtr<IControlView> row(Tree()->QueryWidgetFromNode(GildenUINodeID::Create(PMString(), code)));
        return row.get(); // the tree keeps its rows
    }
    IControlView* Box(int32 code) const
    {
        // The tick box is child index 1 of the row's panel. A missing row yields null, and a Click
        // on it then fails.
        InterfacePtr<IPanelControlData> panel(Row(code), PMIID(IID_IPANELCONTROLDATA));
        return panel ? panel->GetWidget(1) : nullptr;
    }
    State BoxState(int32 code) const
    {
        // A missing row is a non-fatal failure here and reads as kOff, so the test goes on to
        // report its later checks.
        InterfacePtr<ITriStateControlData> state(Box(code), PMIID(IID_ITRISTATECONTROLDATA));
        EXPECT_TRUE(state) << "no row for " << code;
        return state ? state->GetState() : kOff;
    }
    // ASSERT_TRUE in a void helper returns only from Click, not from the calling test; the test
    // carries on after a failed click.
    void Click(int32 code) { ASSERT_TRUE(fDriver.Click(Box(code))) << code; }
    /// Expands the rows down to a code's node by their expanders.
    void Expand(std::initializer_list<int32> codes)
    {
        // Clicks the expanders in the order given, so each code's row must already be shown: list
        // parents before their children. Clicking the expander of an expanded row collapses it.
        for (int32 code : codes) {
            InterfacePtr<IPanelControlData> panel(Row(code), PMIID(IID_IPANELCONTROLDATA));
            ASSERT_TRUE(panel) << code;
            ASSERT_TRUE(fDriver.Click(panel->FindWidget(kTreeExpanderWidgetID))) << code;
        }
    }
    /// The codes of the rows shown, in order.
    std::vector<int32> RowCodes() const
    {
        // Walks the tree view's child widgets in order. A widget without a GildenUINodeID is
        // recorded as -2, so stray widgets show up in comparisons instead of being skipped.
        std::vector<int32> out;
        InterfacePtr<IPanelControlData> rows(TreeView(), PMIID(IID_IPANELCONTROLDATA));
        for (int32 i = 0; rows && i < rows->Length(); ++i) {
            InterfacePtr<ITreeNodeIDData> data(rows->GetWidget(i), PMIID(IID_ITREENODEIDDATA));
            const GildenUINodeID* node = data ? NodeIDCast<GildenUINodeID>(data->Get()) : nullptr;
            out.push_back(node ? node->GetCode() : -2);
        }
        return out;
    }

private:
    DialogDriver& fDriver;
};

/// Starts the host, loads QvStyling and GildensUI through the host's loader and makes two libraries: one
/// with the items "Pkg" and "Other", one with the item "Far".
class PackageDialogTest : public ::testing::Test
{
protected:
    // Members are built in declaration order and destroyed in reverse. The host is made first and
    // goes last, and folder is read from temp, which is declared before it.
    testkit::ScopedHost host;
    const testkit::TempFolder temp{"gildensdlg"};
    const std::string folder = temp.Path();
    InterfacePtr<ILibraryManager> manager;
    InterfacePtr<ILibraryExtensionUtils> utils;
    InterfacePtr<ILibrary> library, second;
    // AddPageItems fills these in. far belongs to the second library, and the shortcut test
    // asserts that it equals item.
    LibraryAssetID item = kInvalidLibraryAssetID, other = kInvalidLibraryAssetID, far = kInvalidLibraryAssetID;

    void SetUp() override
    {
        std::string error;
        // QvStyling is loaded before GildensUI; both asserts stop SetUp and report the loader's
        // error text.
        ASSERT_TRUE(Host::LoadPlugIn(QVSTYLING_MODULE, error)) << error;
        ASSERT_TRUE(Host::LoadPlugIn(GILDENSUI_MODULE, error)) << error;
        manager.reset(LibraryUtils::QueryLibraryManager());
        utils.reset(UtilsBoss::QueryUtils<ILibraryExtensionUtils>());
        ASSERT_TRUE(manager && utils);
        InterfacePtr<ILibraryCmdUtils> cmdUtils(LibraryUtils::QueryLibraryCmdUtils());
        ILibrary* made = nullptr;
        ASSERT_EQ(manager->CreateLibrary(IDFile(folder + "/Packages.pglb"), &made), kSuccess);
        library.reset(made);
        ASSERT_EQ(manager->CreateLibrary(IDFile(folder + "/More.pglb"), &made), kSuccess);
        second.reset(made);
        // The document only supplies the frame. It is closed once the three items are added, and
        // the tests work with the library items alone.
        InterfacePtr<IDocument> doc(DocumentUtils::NewDocument(PMString("Layout")));
        const UIDRef frame = PageItemUtils::CreateTextFrame(PageItemUtils::GetDocumentRoot(::GetDataBase(doc)),
                                                            PMRectUtils::Make(0, 0, 100, 50), WideString("T"), 1, 0);
        ASSERT_EQ(cmdUtils->AddPageItems(UIDList(frame), library, PMString("Pkg"), &item), kSuccess);
        ASSERT_EQ(cmdUtils->AddPageItems(UIDList(frame), library, PMString("Other"), &other), kSuccess);
        ASSERT_EQ(cmdUtils->AddPageItems(UIDList(frame), second, PMString("Far"), &far), kSuccess);
        DocumentUtils::CloseDocument(doc);
        // The alert and beep records are cleared after setup, so counts in the tests start from
        // zero.
        CAlert::ClearRecord();
        SystemBeepRecord::Reset();
    }
    void TearDown() override
    {
        // The last dialog is released before the libraries and the manager, while the host is
        // still running.
        last.reset();
        second.reset();
        library.reset();
        utils.reset();
        manager.reset();
    }

    // Maps an asset ID to a UIDRef in that library's database. It gives kInvalidUID when the
    // library has no ILibraryItems.
    UIDRef Ref(ILibrary* lib, LibraryAssetID id) const
    {
        InterfacePtr<ILibraryItems> items(lib, PMIID(IID_ILIBRARYITEMS));
        return UIDRef(::GetDataBase(lib), items ? items->GetItemUID(id) : kInvalidUID);
    }
    // Shorthand for an item of the first library, "Packages".
    UIDRef Ref(LibraryAssetID id) const { return Ref(library.get(), id); }
    Entries Stored(LibraryAssetID id) const
    {
        // The package data stored on the item. It is empty when the item lacks ILibraryExtension
        // or nothing has been stored.
        InterfacePtr<ILibraryExtension> data(Ref(id), PMIID(IID_ILIBRARYEXTENSION));
        return data ? data->GetEntries() : Entries();
    }
    // Counts undo steps of the first library's database only; the second library is checked
    // separately where it matters.
    int32 UndoSteps() const { return CmdUtils::CountUndoSteps(::GetDataBase(library)); }

    /// Opens the package dialog of an item as the library panel's action does, with what the user does in
    /// it; true when the dialog was made. The dialog is kept until the next run.
    bool Run(const UIDRef& of, std::function<void(Dialog&)> user)
    {
        InterfacePtr<IApplication> app(QuerySessionApplication());
        InterfacePtr<IDialogMgr> dialogs(app.get(), PMIID(IID_IDIALOGMGR));
        const RsrcSpec spec(WLocaleSetting::GetLocale(), PluginID(kGildensUIPluginID), kViewRsrcType,
                            kCustomLibDataDialogResourceID);
        // Resetting last releases the previous dialog. CreateNewDialog builds a movable modal
        // dialog from the GildensUI view resource.
        last.reset(dialogs ? dialogs->CreateNewDialog(spec, IDialog::kMovableModal) : nullptr);
        // The dialog panel's IUIDData names the item the dialog edits. Run gives false when the
        // dialog or this interface is missing, and then nothing is opened.
        InterfacePtr<IUIDData> target(last ? last->GetDialogPanel() : nullptr, PMIID(IID_IUIDDATA));
        if (!target)
            return false;
        target->Set(of);
        return Reopen(user);
    }
    /// Opens the last dialog again.
    bool Reopen(std::function<void(Dialog&)> user)
    {
        InterfacePtr<IApplication> app(QuerySessionApplication());
        InterfacePtr<IDialogMgr> dialogs(app.get(), PMIID(IID_IDIALOGMGR));
        if (!last || !dialogs)
            return false;
        // The script is queued before Open, so it runs while the modal dialog is open. Each script
        // in these tests ends by pressing OK or Cancel. The lambda holds its own copy of user.
        dialogs->QueueModalScript([user](DialogDriver& d) {
            Dialog dlg(d);
            user(dlg);
        });
        last->Open();
        return true;
    }
    InterfacePtr<IDialog> last;
};

TEST_F(PackageDialogTest, ANewItemOpensWithTheEnginesDefaultCodesTickedAndCancelChangesNothing)
{
    // The styling engine supplies the default codes that a new item's working list must tick, in
    // the same order.
    InterfacePtr<IQvStylingUtils> engine(UtilsBoss::QueryUtils<IQvStylingUtils>());
    ASSERT_TRUE(engine);
    const K2Vector<int32> defaults = engine->GetDefaultAttributeCodes();
    ASSERT_TRUE(Run(Ref(item), [&](Dialog& d) {
        const Entries working = d.Working();
        // 117 entries: the engine's defaults plus the thirteen unticked codes listed below.
        EXPECT_EQ(working.size(), 117u);
        K2Vector<int32> ticked, unticked;
        for (const AttributeDataEntry& e : working)
            (e.enabled == 1 ? ticked : unticked).push_back(e.code);
        EXPECT_EQ(ticked, defaults);
        EXPECT_EQ(unticked,
                  (K2Vector<int32>{Code::kNativeIDObjectStyle, Code::kInteractiveSettings, Code::kInteractiveAnimation,
                                   35, Code::kInteractiveMedia, Code::kMatchSize, Code::kVeltraneComponents,
                                   Code::kMatchNumberOfLines, Code::kFirstBaseline, Code::kMatchHeight,
                                   Code::kMatchWidthOfColumns, Code::kMatchWidthOfGutter, Code::kMatchWidth}));
        // A new item has no shortcut, so the shortcut field starts empty.
        EXPECT_EQ(d.Driver().Text(kGildenUIShortcutWidgetID), "");

        // Only the three roots show until a group is expanded; the rows show the list.
        EXPECT_EQ(d.RowCodes(), (std::vector<int32>{Code::kObjectStyle, Code::kTextStyle, Code::kTableStyle}));
        // Root 0 shows mixed because some of its codes are among the unticked ones, while roots 70
        // and 200 are fully ticked.
        EXPECT_EQ(d.BoxState(0), kMixed);
        EXPECT_EQ(d.BoxState(70), kOn);
        EXPECT_EQ(d.BoxState(200), kOn);
        d.Expand({Code::kObjectStyle, Code::kTextFrameOptions, Code::kFrameWidth});
        EXPECT_EQ(d.BoxState(1), kOn);
        EXPECT_EQ(d.BoxState(33), kOff);
        EXPECT_EQ(d.BoxState(66), kOff) << "a leaf with flag 0";
        EXPECT_EQ(d.BoxState(300), kMixed);
        EXPECT_EQ(d.BoxState(311), kOn);

        // The click changes only the working list; Cancel must leave the stored data untouched.
        d.Click(70); // untick a whole root, then go without storing
        EXPECT_TRUE(d.Driver().PressCancel());
    }));
    // Reading the new item's shortcut converts its stored form once (one step of the library's history);
    // the package data itself is as it was.
    EXPECT_TRUE(Stored(item).empty());
    EXPECT_EQ(utils->GetShortcutKey(Ref(item), nullptr), 0);
    EXPECT_LE(UndoSteps(), 1);
    EXPECT_EQ(CmdUtils::CountUndoSteps(::GetDataBase(second)), 0);
    EXPECT_TRUE(CAlert::GetShownAlerts().empty());
}

TEST_F(PackageDialogTest, RowsAreMadeFromTheirResourcesIndentedAndExpandedByTheirExpanders)
{
    ASSERT_TRUE(Run(Ref(item), [&](Dialog& d) {
        // Expanding 0 shows its children; expanding 1, the first of them, shows its children in
        // turn.
        d.Expand({0, 1});
        const std::vector<int32> shown = d.RowCodes();
        ASSERT_GE(shown.size(), 20u);
        EXPECT_EQ(std::vector<int32>(shown.begin(), shown.begin() + 5),
                  (std::vector<int32>{Code::kObjectStyle, Code::kNativeIDObjectStyle, Code::kStrokeSettings,
                                      Code::kStrokeColor, Code::kStrokeTint}));
        // Row 1 has children and row 5 has none, so each row's widget ID and box ID show which
        // resource it was made from.
        InterfacePtr<IControlView> group(d.Row(1), PMIID(IID_ICONTROLVIEW)), leaf(d.Row(5), PMIID(IID_ICONTROLVIEW));
        ASSERT_TRUE(group && leaf);
        EXPECT_EQ(group->GetWidgetID(), kGildenUIGroupRowWidgetID);
        EXPECT_EQ(leaf->GetWidgetID(), kGildenUILeafRowWidgetID);
        EXPECT_EQ(d.Box(1)->GetWidgetID(), kGildenUIGroupCheckBoxWidgetID);
        EXPECT_EQ(d.Box(5)->GetWidgetID(), kGildenUILeafCheckBoxWidgetID);
        InterfacePtr<IPanelControlData> leafPanel(leaf.get(), PMIID(IID_IPANELCONTROLDATA));
        // A leaf hides its expander and shows a spacer in its place.
        EXPECT_FALSE(leafPanel->FindWidget(kTreeExpanderWidgetID)->IsVisible());
        EXPECT_TRUE(leafPanel->FindWidget(kGildenUISpacerWidgetID)->IsVisible());
        // The leaf is indented by 5 per level; at two levels below the roots its left edge is at
        // 10.
        EXPECT_EQ(leaf->GetFrame().left, 2 * 5.0) << "two levels below the top rows";
        EXPECT_EQ(leaf->GetFrame().right, d.TreeView()->GetFrame().right) << "indented rows end with the tree";
        EXPECT_EQ(d.Box(5)->GetFrame().right, leaf->GetFrame().right);
        InterfacePtr<ITextControlData> label(d.Box(5), PMIID(IID_ITEXTCONTROLDATA));
        EXPECT_EQ(label->GetString().GetUTF8String(), "Weight");

        d.Expand({0}); // collapses: the descendants' rows go
        EXPECT_EQ(d.RowCodes(), (std::vector<int32>{Code::kObjectStyle, Code::kTextStyle, Code::kTableStyle}));
        d.Expand({0});
        // Collapsing and re-expanding 0 keeps group 1's expanded state, so row 2 is shown again
        // without a click.
        EXPECT_TRUE(d.Row(2)) << "group 1 is still expanded";
        EXPECT_TRUE(d.Driver().PressCancel());
    }));
}

TEST_F(PackageDialogTest, TickingFollowsTheGroupAndFrameSizeRulesAndOkStoresTheListInOneUndoStep)
{
    // A code the tree lacks keeps the list from being empty, so no code of the tree starts ticked.
    ASSERT_EQ(utils->SetPackageData(Ref(item), Entries{{9, 0}}, kFalse, 0, 0, nullptr), kSuccess);
    const int32 stepsBefore = UndoSteps();
    Entries stored;
    ASSERT_TRUE(Run(Ref(item), [&](Dialog& d) {
        // Parents come before children, so each expander is visible when it is clicked.
        d.Expand({Code::kObjectStyle, Code::kShape, Code::kTextFrameOptions, Code::kFrameHeight, Code::kFrameWidth});
        d.Click(344);
        // Clicking 344 appends 344:1 and its parent 340 as mixed. It then appends 553 with its
        // group 550 and 303 with its group 300, and finally 500 and the root 0, each mixed.
        EXPECT_EQ(Describe(d.Working()), "9:0 344:1 340:2 553:1 550:2 303:1 300:2 500:2 0:2 ");
        EXPECT_EQ(d.BoxState(553), kOn);
        EXPECT_EQ(d.BoxState(303), kOn);
        for (int32 group :
             {Code::kShape, Code::kFrameHeight, Code::kFrameWidth, Code::kTextFrameOptions, Code::kObjectStyle})
            EXPECT_EQ(d.BoxState(group), kMixed) << group;

        d.Click(551); // match number of lines excludes match height and match size
        Entries w = d.Working();
        // After 551, group 340 has left the list while 344 stays as 0. The entries touched by the
        // click follow the untouched 303 and 300.
        EXPECT_EQ(Describe(w), "9:0 303:1 300:2 551:1 553:0 550:2 500:2 344:0 0:2 ");
        EXPECT_EQ(d.BoxState(553), kOff);
        EXPECT_EQ(d.BoxState(344), kOff);
        EXPECT_EQ(d.BoxState(340), kOff);
        EXPECT_EQ(d.BoxState(303), kOn);

        d.Click(551); // unticking it switches nothing
        // 551 and its group 550 leave the list, while 553:0 and 344:0, switched off by it, stay.
        EXPECT_EQ(Describe(d.Working()), "9:0 303:1 300:2 553:0 344:0 500:2 0:2 ");
        EXPECT_EQ(d.BoxState(550), kOff);

        d.Click(344);
        d.Click(303); // match size needs match width
        w = d.Working();
        // The root entry stays last after each change.
        EXPECT_EQ(w.back(), AttributeDataEntry(0, 2));
        EXPECT_NE(Describe(w).find("344:0"), std::string::npos);
        // Unticking 303 removes it from the list entirely, and 344 remains present at 0.
        EXPECT_EQ(Describe(w).find("303:"), std::string::npos);
        EXPECT_EQ(d.BoxState(553), kOn);

        d.Click(553); // unticking match height switches match size off (already off: untouched)
        d.Click(303);
        d.Click(553); // with match width ticked, match height brings match size back
        EXPECT_EQ(d.BoxState(344), kOn);

        // A snapshot of the working list just before OK, compared with what OK stores.
        stored = d.Working();
        EXPECT_TRUE(d.Driver().PressOK());
    }));
    EXPECT_EQ(Describe(Stored(item)), Describe(stored));
    // OK stores the whole list as exactly one step of the library's undo history; undoing it
    // restores the list set before the dialog.
    EXPECT_EQ(UndoSteps(), stepsBefore + 1);
    ASSERT_EQ(CmdUtils::Undo(::GetDataBase(library)), kSuccess);
    EXPECT_EQ(Stored(item), (Entries{{9, 0}}));
}

TEST_F(PackageDialogTest, TickingAGroupTicksEverythingBelowItAndMarksItsAncestorPartly)
{
    ASSERT_EQ(utils->SetPackageData(Ref(item), Entries{{9, 0}}, kFalse, 0, 0, nullptr), kSuccess);
    // The same clicks run once with the stroke groups collapsed and once expanded; the resulting
    // list must not depend on which rows exist.
    for (const bool shown : {false, true}) {
        SCOPED_TRACE(shown ? "group expanded" : "group collapsed");
        ASSERT_TRUE(Run(Ref(item), [&](Dialog& d) {
            d.Expand({0});
            if (shown)
                d.Expand({Code::kStrokeSettings, Code::kStrokeEffects});
            d.Click(1);
            Entries w = d.Working();
            // Each group after its descendants, whether the children's own observers run (rows shown) or
            // not; the ancestor last.
            EXPECT_EQ(Describe(w), "9:0 2:1 3:1 4:1 5:1 6:1 7:1 8:1 10:1 11:1 12:1 361:1 362:1 363:1 364:1 365:1 "
                                   "366:1 367:1 368:1 369:1 370:1 360:1 1:1 0:2 ");
            EXPECT_EQ(d.BoxState(0), kMixed);
            EXPECT_EQ(d.BoxState(1), kOn);
            if (shown) {
                EXPECT_EQ(d.BoxState(365), kOn);
                // Unticking leaf 2 turns group 1 mixed, which the working list records as 1:2.
                d.Click(2); // one leaf off: the group and its own parent show partly ticked
                EXPECT_EQ(d.BoxState(1), kMixed);
                EXPECT_NE(Describe(d.Working()).find("1:2"), std::string::npos);
            }
            d.Click(1); // a mixed box ticks whole, a ticked one unticks the whole group
            // In the collapsed run box 1 is on, so the click at 469 unticks it and this branch is
            // skipped. In the expanded run it was mixed, so 469 ticks it whole and this second
            // click unticks it.
            if (d.BoxState(1) == kOn)
                d.Click(1);
            w = d.Working();
            // Every code that was added goes, the root included; only the entry that was there
            // beforehand remains.
            EXPECT_EQ(Describe(w), "9:0 ");
            EXPECT_EQ(d.BoxState(0), kOff);
            EXPECT_TRUE(d.Driver().PressCancel());
        }));
    }
}

TEST_F(PackageDialogTest, LeavesTickedWithTheirGroupFollowTheFrameSizeRulesButMatchNumberOfLinesDoesNot)
{
    // Starts from a list holding one code the tree lacks, so no tree code begins ticked.
    ASSERT_EQ(utils->SetPackageData(Ref(item), Entries{{9, 0}}, kFalse, 0, 0, nullptr), kSuccess);
    ASSERT_TRUE(Run(Ref(item), [&](Dialog& d) {
        d.Expand({Code::kObjectStyle, Code::kShape, Code::kTextFrameOptions});
        d.Click(344); // match size: match height and match width follow
        d.Click(550); // the frame-height group with its rows collapsed
        // 551 is ticked as a leaf of the group without switching 553 and 344 off; 553, ticked after it,
        // switches 551 off again.
        EXPECT_EQ(Describe(d.Working()), "9:0 344:1 340:2 303:1 300:2 552:1 553:1 551:0 550:1 500:2 0:2 ");
        EXPECT_TRUE(d.Driver().PressCancel());
    }));
}

TEST_F(PackageDialogTest, ColumnCodesAskBeforeTheyAreCompletedAndCancelKeepsTheDialogOpen)
{
    struct Case
    {
        Entries start;
        std::string alert; // "" when no question comes
        Entries added;     // what "OK" ticks
    };
    // The four cases with a question each lack part of the column codes next to kMatchWidth, and
    // OK then appends what the alert names. The other four cases, including kMatchWidthOfColumns
    // stored as 0 and one without kMatchWidth, store their list as it is.
    const std::vector<Case> cases = {
        {{{Code::kMatchWidth, 1}, {Code::kMatchWidthOfColumns, 1}, {Code::kMatchWidthOfGutter, 1}},
         "\"Match Number of Columns\"",
         {{Code::kMatchNumberOfColumns, 1}}},
        {{{Code::kMatchWidth, 1}, {Code::kMatchNumberOfColumns, 1}, {Code::kMatchWidthOfGutter, 1}},
         "\"Match Width of Columns\"",
         {{Code::kMatchWidthOfColumns, 1}}},
        {{{Code::kMatchWidth, 1}, {Code::kMatchNumberOfColumns, 1}, {Code::kMatchWidthOfColumns, 1}},
         "\"Match Width of Gutter\"",
         {{Code::kMatchWidthOfGutter, 1}}},
        {{{Code::kMatchWidth, 1}, {Code::kMatchWidthOfColumns, 1}},
         "needs \"Match Width of Gutter\" and",
         {{Code::kMatchWidthOfGutter, 1}, {Code::kMatchNumberOfColumns, 1}}},
        {{{Code::kMatchWidth, 1}, {Code::kMatchWidthOfGutter, 1}}, "", {}},
        {{{Code::kMatchWidth, 1}, {Code::kMatchNumberOfColumns, 1}}, "", {}},
        {{{Code::kMatchWidth, 1}, {Code::kMatchWidthOfColumns, 0}}, "", {}},
        {{{Code::kMatchWidthOfColumns, 1}, {Code::kMatchWidthOfGutter, 1}, {Code::kMatchNumberOfColumns, 1}}, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Describe(c.start));
        // Each case overwrites the item's package data before its run.
        ASSERT_EQ(utils->SetPackageData(Ref(item), c.start, kFalse, 0, 0, nullptr), kSuccess);
        // Cleared per case, so the two alerts counted below belong to this case alone.
        CAlert::ClearRecord();
        if (!c.alert.empty()) {
            // "Cancel" first: the dialog stays open; then "OK".
            CAlert::QueueAnswer(2);
            ASSERT_TRUE(Run(Ref(item), [&](Dialog& d) {
                // The queued answer 2 declines the question, so OK reports failure and the dialog
                // stays open.
                EXPECT_FALSE(d.Driver().PressOK());
                EXPECT_TRUE(d.Driver().IsOpen());
                CAlert::QueueAnswer(1);
                EXPECT_TRUE(d.Driver().PressOK());
            }));
            const auto shown = CAlert::GetShownAlerts();
            // One alert for each OK press; only the first message is checked for the text.
            ASSERT_EQ(shown.size(), 2u);
            EXPECT_NE(shown[0].message.GetUTF8String().find(c.alert), std::string::npos)
                << shown[0].message.GetUTF8String();
            EXPECT_EQ(shown[0].buttons.size(), 2u);
        } else {
            ASSERT_TRUE(Run(Ref(item), [&](Dialog& d) { EXPECT_TRUE(d.Driver().PressOK()); }));
            EXPECT_TRUE(CAlert::GetShownAlerts().empty());
        }
        // The codes accepted in the alert are expected after the starting entries, in the case's
        // order.
        Entries expected = c.start;
        for (const AttributeDataEntry& e : c.added)
            expected.push_back(e);
        EXPECT_EQ(Describe(Stored(item)), Describe(expected));
    }
}

TEST_F(PackageDialogTest, AShortcutThatAnotherPackageUsesBeepsAndKeepsTheDialogOpen)
{
    // "Other" has keypad 5 alone; "Far", in the second library, has Ctrl+keypad 7 under the same item ID
    // as the dialog's own item.
    ASSERT_EQ(far, item);
    // Stores one ticked code with keypad 5 and no modifiers on "Other".
    ASSERT_EQ(utils->SetPackageData(Ref(other), Entries{{1, 1}}, kTrue, kVirtualKeypadDigit0 + 5, 0, nullptr),
              kSuccess);
    ASSERT_EQ(utils->SetPackageData(Ref(second.get(), far), Entries{{1, 1}}, kTrue, kVirtualKeypadDigit0 + 7,
                                    kShortcutModifierCtrl, nullptr),
              kSuccess);
    ASSERT_TRUE(Run(Ref(item), [&](Dialog& d) {
        for (const char* taken : {"Num 5", "Ctrl+Num 7"}) {
            SCOPED_TRACE(taken);
            const int32 beeps = SystemBeepRecord::Count();
            // Each taken shortcut is typed, OK is refused, one beep sounds and focus returns to
            // the shortcut field.
            EXPECT_TRUE(d.Driver().Type(kGildenUIShortcutWidgetID, taken));
            EXPECT_FALSE(d.Driver().PressOK());
            EXPECT_TRUE(d.Driver().IsOpen());
            EXPECT_EQ(SystemBeepRecord::Count(), beeps + 1);
            EXPECT_EQ(d.Driver().Focus(), kGildenUIShortcutWidgetID);
        }
        // Ctrl with keypad 5 differs from "Other"'s plain keypad 5, and the lowercase spelling is
        // accepted.
        EXPECT_TRUE(d.Driver().Type(kGildenUIShortcutWidgetID, "ctrl+num 5"));
        EXPECT_TRUE(d.Driver().PressOK());
    }));
    EXPECT_EQ(SystemBeepRecord::Count(), 2);
    int16 modifiers = 0;
    EXPECT_EQ(utils->GetShortcutKey(Ref(item), &modifiers), int32(kVirtualKeypadDigit0 + 5));
    EXPECT_EQ(modifiers, kShortcutModifierCtrl);
    // The ticks were never touched, yet OK stored the 117 entries of the default choice.
    EXPECT_EQ(Stored(item).size(), 117u) << "the default choice was stored";

    // The dialog shows the item's own shortcut, which it accepts; clearing the field removes it.
    ASSERT_TRUE(Run(Ref(item), [&](Dialog& d) {
        // The stored key is shown in its canonical spelling, whatever case was typed.
        EXPECT_EQ(d.Driver().Text(kGildenUIShortcutWidgetID), "Ctrl+Num 5");
        EXPECT_TRUE(d.Driver().PressOK());
    }));
    // Still two beeps: the item's own shortcut does not count as taken.
    EXPECT_EQ(SystemBeepRecord::Count(), 2);
    ASSERT_TRUE(Run(Ref(item), [&](Dialog& d) {
        EXPECT_TRUE(d.Driver().Type(kGildenUIShortcutWidgetID, ""));
        EXPECT_TRUE(d.Driver().PressOK());
    }));
    EXPECT_EQ(utils->GetShortcutKey(Ref(item), nullptr), 0);
    InterfacePtr<ILibraryExtension> data(Ref(item), PMIID(IID_ILIBRARYEXTENSION));
    // With the shortcut cleared, the extension's time stamp reads 0.
    EXPECT_EQ(data->GetTimeStamp().GetTime(), 0u);
}

TEST_F(PackageDialogTest, TickBoxesFollowTheirRulesOnlyWhileTheDialogIsOpen)
{
    ASSERT_EQ(utils->SetPackageData(Ref(item), Entries{{9, 0}}, kFalse, 0, 0, nullptr), kSuccess);
    // The first run only makes the dialog and closes it, so last holds a closed dialog.
    ASSERT_TRUE(Run(Ref(item), [&](Dialog& d) { EXPECT_TRUE(d.Driver().PressCancel()); }));
    // Closed: a box that changes tells nobody.
    DialogDriver closed(last.get());
    Dialog d(closed);
    InterfacePtr<ITriStateControlData> box(d.Box(70), PMIID(IID_ITRISTATECONTROLDATA));
    ASSERT_TRUE(box);
    // The change asks for notification, yet the working list stays as stored.
    box->SetState(kOn, kTrue, kTrue);
    EXPECT_EQ(Describe(d.Working()), "9:0 ");
    // Open again: the list and the rows are filled afresh and each tick is followed once.
    ASSERT_TRUE(Reopen([&](Dialog& again) {
        // Reopening refills the rows from the stored list, so the change made while closed is
        // gone.
        EXPECT_EQ(again.BoxState(70), kOff);
        again.Expand({Code::kTextStyle});
        again.Click(75);
        // One click on 75 adds 75 and its group 70 once each, with no duplicates from earlier
        // observers.
        EXPECT_EQ(Describe(again.Working()), "9:0 75:1 70:2 ");
        EXPECT_TRUE(again.Driver().PressOK());
    }));
    EXPECT_EQ(Describe(Stored(item)), "9:0 75:1 70:2 ");
}

TEST_F(PackageDialogTest, ADialogWithoutALibraryItemShowsNothingTickedAndStoresNothing)
{
    // One null UIDRef and one with a UID in the first library's database; both runs must find no
    // package data.
    for (const UIDRef& none : {UIDRef(), UIDRef(::GetDataBase(library), UID(0x7FFF))}) {
        ASSERT_TRUE(Run(none, [&](Dialog& d) {
            EXPECT_TRUE(d.Working().empty());
            // With an empty list, root 0 shows off.
            EXPECT_EQ(d.BoxState(0), kOff);
            d.Click(70);
            EXPECT_TRUE(d.Driver().Type(kGildenUIShortcutWidgetID, "Num 1"));
            // OK is accepted even though the click and the typed shortcut are not stored anywhere.
            EXPECT_TRUE(d.Driver().PressOK());
        }));
    }
    EXPECT_TRUE(Stored(item).empty());
    EXPECT_TRUE(Stored(other).empty());
    // No undo step means no command ran on the library.
    EXPECT_EQ(UndoSteps(), 0);
}

TEST_F(PackageDialogTest, TheTreeNodesNestAsTheAttributeCodeTreeSays)
{
    // The adapter is made straight from the tree view boss, with no dialog, so the hierarchy is
    // tested on its own.
    InterfacePtr<ITreeViewHierarchyAdapter> adapter(static_cast<ITreeViewHierarchyAdapter*>(
        CreateObject(ClassID(kGildenUITreeViewBoss), PMIID(IID_ITREEVIEWHIERARCHYADAPTER))));
    ASSERT_TRUE(adapter);
    const NodeID root = adapter->GetRootNode();
    EXPECT_FALSE(adapter->GetParentNode(root).IsValid());
    std::vector<int32> codes;
    // Depth-first walk in child order. It checks that each child's parent and index agree with how
    // it was reached, and collects codes in the order the rows would show.
    std::function<void(const NodeID&)> walk = [&](const NodeID& node) {
        for (int32 i = 0; i < adapter->GetNumChildren(node); ++i) {
            const NodeID child = adapter->GetNthChild(node, i);
            EXPECT_EQ(adapter->GetParentNode(child), node);
            EXPECT_EQ(adapter->GetChildIndex(node, child), i);
            codes.push_back(NodeIDCast<GildenUINodeID>(child)->GetCode());
            walk(child);
        }
    };
    walk(adapter->GetRootNode());
    // 115 nodes in the tree, while a new item's working list holds 117 codes.
    ASSERT_EQ(codes.size(), 115u);
    EXPECT_EQ(codes[0], 0);
    // Above code 0 sits a node with code -1 and key "DummyRootNode", not an invalid node.
    const NodeID parentOfObjectStyle = adapter->GetParentNode(GildenUINodeID::Create(PMString(), 0));
    const GildenUINodeID* top = NodeIDCast<GildenUINodeID>(parentOfObjectStyle);
    ASSERT_TRUE(top);
    EXPECT_EQ(top->GetCode(), -1);
    EXPECT_EQ(top->GetKey().GetUTF8String(), "DummyRootNode");
    EXPECT_EQ(adapter->GetNumChildren(GildenUINodeID::Create(PMString(), 5)), 0);
    // Code 5 is not a child of the root, so its index there is -1.
    EXPECT_EQ(adapter->GetChildIndex(root, GildenUINodeID::Create(PMString(), 5)), -1);
    // An out-of-range child index yields a node with code -1, not an invalid node.
    EXPECT_EQ(NodeIDCast<GildenUINodeID>(adapter->GetNthChild(root, 7))->GetCode(), -1);
    // Node identities compare by code only.
    EXPECT_EQ(GildenUINodeID::Create(PMString("Transparency"), 43), GildenUINodeID::Create(PMString("Other"), 43));
    EXPECT_NE(GildenUINodeID::Create(PMString("Transparency"), 43), GildenUINodeID::Create(PMString("Transparency"), 361));
    // A code -1 node still differs from kInvalidNodeID.
    EXPECT_NE(GildenUINodeID::Create(PMString(), -1), kInvalidNodeID);
}

} // namespace
