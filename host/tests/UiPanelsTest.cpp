/*
 * Exercises the host's library panels, save dialog, key-action routing, shortcut lookup and
 * right-click handling. SetUp starts the host, registers three test implementations and defines a
 * boss for each. It then clears the records the tests read: the component-action counter and the
 * save-dialog, alert and key-event logs. The test bosses report through two globals, which the
 * tests check after driving the host. TearDown stops the host, so each test starts it again.
 */
#include "CActionComponent.h"
#include "CAlert.h"
#include "CEventHandler.h"
#include "DocumentUtils.h"
#include "FileUtils.h"
#include "Host.h"
#include "HostFactories.h"
#include "IActionFilter.h"
#include "IActionManager.h"
#include "IApplication.h"
#include "IContextMenuMgr.h"
#include "IControlView.h"
#include "IDocument.h"
#include "IEvent.h"
#include "IKeyEventInfo.h"
#include "ILibrary.h"
#include "ILibraryItemRow.h"
#include "ILibraryItems.h"
#include "ILibraryView.h"
#include "IListSelection.h"
#include "IPanelControlData.h"
#include "IPanelMgr.h"
#include "ISaveFileDialog.h"
#include "IShortcutContext.h"
#include "IShortcutUtils.h"
#include "ISession.h"
#include "IViewUtils.h"
#include "IWindowUtils.h"
#include "InterfacePtr.h"
#include "LibraryUtils.h"
#include "ObjectModel.h"
#include "PageItemUtils.h"
#include "PersistUtils.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// Each boss and its implementation use the same number; Register takes one value and DefineClass
// the other.
enum : uint32 {
    kTestFilterBoss = 0x7E510,
    kTestComponentBoss = 0x7E511,
    kTestHandlerBoss = 0x7E512,
    kTestFilterImpl = 0x7E510,
    kTestComponentImpl = 0x7E511,
    kTestHandlerImpl = 0x7E512,
};

// Counts DoAction calls that received the host key action; SetUp resets it to zero.
int32 gTestComponentActions = 0;
// The last global point passed to TestHandler::RButtonDn.
GSysPoint gRightClickAt;

/// Moves the key action to the test component.
class TestFilter : public CPMUnknown<IActionFilter>
{
public:
    explicit TestFilter(IPMUnknown* boss) : CPMUnknown<IActionFilter>(boss) {}
    // Only the host key action is redirected; any other action keeps its component, and the other
    // parameters are left as they came.
    void FilterAction(ClassID* component, ActionID* action, PMString*, PMString, int16*, uint32*) override
    {
        if (*action == kHostKeyActionID)
            *component = ClassID(kTestComponentBoss);
    }
};

class TestComponent : public CActionComponent
{
public:
    explicit TestComponent(IPMUnknown* boss) : CActionComponent(boss) {}
    // Counts only the host key action, which reaches this component when TestFilter has redirected
    // it.
    void DoAction(IActiveContext*, ActionID action, GSysPoint, IPMUnknown*) override
    {
        if (action == kHostKeyActionID)
            ++gTestComponentActions;
    }
};

class TestHandler : public CEventHandler
{
public:
    explicit TestHandler(IPMUnknown* boss) : CEventHandler(boss) {}
    // Returning kTrue marks the click as handled, which is what makes EventUtils::RightClick
    // return true in the right-click test.
    bool16 RButtonDn(IEvent* e) override
    {
        gRightClickAt = e->GlobalWhere();
        return kTrue;
    }
};

class UiPanelsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Host::Start();
        HostFactories::Register<TestFilter>(kTestFilterImpl);
        HostFactories::Register<TestComponent>(kTestComponentImpl);
        HostFactories::Register<TestHandler>(kTestHandlerImpl);
        HostFactories::DefineClass(kTestFilterBoss, "kTestFilterBoss", {{IID_IACTIONFILTER, kTestFilterImpl}});
        HostFactories::DefineClass(kTestComponentBoss, "kTestComponentBoss", {{IID_IACTIONCOMPONENT, kTestComponentImpl}});
        // The trailing kPanelWidgetBoss gives the handler boss the IPanelControlData that the
        // right-click test adds a button to.
        HostFactories::DefineClass(kTestHandlerBoss, "kTestHandlerBoss", {{IID_IEVENTHANDLER, kTestHandlerImpl}},
                                   kPanelWidgetBoss);
        gTestComponentActions = 0;
        SaveFileDialogRecord::ClearRecord();
        CAlert::ClearRecord();
        KeyEvents::ClearRecord();
    }
    void TearDown() override { Host::Stop(); }

    // Queried anew on each call, so a call made after a panel closes sees the current state.
    static InterfacePtr<IPanelMgr> Panels()
    {
        InterfacePtr<IApplication> app(QuerySessionApplication());
        return InterfacePtr<IPanelMgr>(app->QueryPanelManager());
    }
    // Null when no panel with that widget ID is open or the panel has no item list.
    static IControlView* ItemList(WidgetID panel)
    {
        InterfacePtr<IPanelControlData> lists(Panels()->GetPanelFromWidgetID(panel), PMIID(IID_IPANELCONTROLDATA));
        return lists ? lists->FindWidget(kLibraryItemListWidgetID) : nullptr;
    }
    // One entry per row: the item's asset ID, or -2 for a row with no item record, which cannot be
    // confused with the -1 the tests use for unset IDs. The result is empty when the list is
    // missing.
    static std::vector<LibraryAssetID> RowItems(WidgetID panel)
    {
        std::vector<LibraryAssetID> out;
        InterfacePtr<IPanelControlData> rows(ItemList(panel), PMIID(IID_IPANELCONTROLDATA));
        for (int32 i = 0; rows && i < rows->Length(); ++i) {
            InterfacePtr<ILibraryItemRow> row(rows->GetWidget(i), PMIID(IID_ILIBRARYITEMROW));
            out.push_back(row && row->GetItemRecord() ? row->GetItemRecord()->GetID() : -2);
        }
        return out;
    }
};

TEST_F(UiPanelsTest, EachOpenLibraryHasAPanelWhoseRowsAndSelectionFollowItsItems)
{
    const testkit::TempFolder folder("uipanels");
    InterfacePtr<ILibraryManager> manager(LibraryUtils::QueryLibraryManager());
    InterfacePtr<ILibraryCmdUtils> cmdUtils(LibraryUtils::QueryLibraryCmdUtils());
    ILibrary* made = nullptr;
    // Each created library gets a panel; the first takes widget ID 0x8665 and the second 0x8666,
    // as checked below.
    ASSERT_EQ(manager->CreateLibrary(IDFile(folder.File("One.pglb")), &made), kSuccess);
    InterfacePtr<ILibrary> one(made);
    ASSERT_EQ(manager->CreateLibrary(IDFile(folder.File("Two.pglb")), &made), kSuccess);
    InterfacePtr<ILibrary> two(made);
    InterfacePtr<IDocument> doc(DocumentUtils::NewDocument(PMString("Layout")));
    // One text frame serves as the content of every item added.
    const UIDRef frame = PageItemUtils::CreateTextFrame(PageItemUtils::GetDocumentRoot(::GetDataBase(doc)),
                                                        PMRectUtils::Make(0, 0, 10, 10), WideString("T"), 1, 0);
    LibraryAssetID a = -1, b = -1, c = -1;
    ASSERT_EQ(cmdUtils->AddPageItems(UIDList(frame), one, PMString("A"), &a), kSuccess);
    ASSERT_EQ(cmdUtils->AddPageItems(UIDList(frame), one, PMString("B"), &b), kSuccess);

    const WidgetID first(0x8665), next(0x8666);
    InterfacePtr<ILibraryView> shows(Panels()->GetPanelFromWidgetID(first), PMIID(IID_ILIBRARYVIEW));
    ASSERT_TRUE(shows);
    EXPECT_EQ(shows->GetLibrary(), one.get());
    EXPECT_EQ(RowItems(first), (std::vector<LibraryAssetID>{a, b}));
    // Two has no items, so its panel shows no rows.
    EXPECT_TRUE(RowItems(next).empty());

    // The selection keeps its items as rows come and go.
    InterfacePtr<IListSelection> selection(ItemList(first), PMIID(IID_ILISTSELECTION));
    // Row 1 holds b; row 7 does not exist.
    selection->Select({1, 7});
    ASSERT_EQ(cmdUtils->RemoveItems({a}, one), kSuccess);
    ASSERT_EQ(cmdUtils->AddPageItems(UIDList(frame), one, PMString("C"), &c), kSuccess);
    EXPECT_EQ(RowItems(first), (std::vector<LibraryAssetID>{b, c}));
    K2Vector<int32> rows;
    selection->GetSelected(rows);
    // Once a is removed, b moves from row 1 to row 0 and stays selected. c takes row 1 unselected,
    // and the nonexistent row 7 is gone.
    EXPECT_EQ(rows, K2Vector<int32>{0});
    InterfacePtr<IPanelControlData> list(ItemList(first), PMIID(IID_IPANELCONTROLDATA));
    InterfacePtr<ILibraryItemRow> row(list->GetWidget(1), PMIID(IID_ILIBRARYITEMROW));
    InterfacePtr<IPMUnknown> object(row->GetItemRecord()->QueryObject());
    // The row's record resolves to the same UID the library holds for c.
    EXPECT_EQ(::GetUID(object.get()), InterfacePtr<ILibraryItems>(one, PMIID(IID_ILIBRARYITEMS))->GetItemUID(c));

    // A window holds a frame that holds the panel.
    InterfacePtr<IWindowUtils> windows(UtilsBoss::QueryUtils<IWindowUtils>());
    // The window of the second panel: its view's first child is a frame, and the frame's first
    // child is the panel itself.
    InterfacePtr<IControlView> window(windows->QueryViewOfWindow(Panels()->GetWindowRef(next), 0, 0));
    InterfacePtr<IPanelControlData> outer(window, PMIID(IID_IPANELCONTROLDATA));
    ASSERT_TRUE(outer);
    InterfacePtr<IPanelControlData> inner(outer->GetWidget(0), PMIID(IID_IPANELCONTROLDATA));
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->GetWidget(0), Panels()->GetPanelFromWidgetID(next));

    // Closing a library closes its panel; the next library takes the free ID. The record of a closed
    // library's row gives no object.
    ASSERT_EQ(manager->CloseLibrary(one), kSuccess);
    // The view held from before still answers, now with no library.
    EXPECT_EQ(shows->GetLibrary(), nullptr);
    EXPECT_FALSE(Panels()->IsPanelWithWidgetIDOpen(first));
    ASSERT_EQ(manager->CreateLibrary(IDFile(folder.File("Three.pglb")), &made), kSuccess);
    InterfacePtr<ILibrary> three(made);
    // The freed ID 0x8665 goes to the next library.
    InterfacePtr<ILibraryView> again(Panels()->GetPanelFromWidgetID(first), PMIID(IID_ILIBRARYVIEW));
    EXPECT_EQ(again->GetLibrary(), three.get());
    DocumentUtils::CloseDocument(doc);
}

TEST_F(UiPanelsTest, TheSaveDialogTakesItsAnswersFromTheQueueAndAsksBeforeReplacing)
{
    const testkit::TempFolder folder("uisave");
    // A new dialog is built for each call, offering the pglb family with Default.pglb as its
    // default.
    auto show = [](IDFile& chosen) {
        InterfacePtr<ISaveFileDialog> dialog(
            static_cast<ISaveFileDialog*>(CreateObject(ClassID(kSaveFileDialogBoss), PMIID(IID_ISAVEFILEDIALOG))));
        dialog->AddFileFamily(PMString("Libraries"), PMString("pglb"));
        const IDFile def("Default.pglb");
        return dialog->DoDialog(&def, chosen, 0, kTrue, kTrue, PMString("Title"));
    };
    IDFile chosen("untouched");
    EXPECT_FALSE(show(chosen)); // nothing queued: cancelled
    EXPECT_EQ(chosen.GetPath(), "untouched");
    SaveFileDialogRecord::QueueFile(IDFile(folder.File("New")));
    EXPECT_TRUE(show(chosen));
    // A name with no extension gets the family's extension appended: "New" becomes New.pglb.
    EXPECT_EQ(chosen.GetPath(), folder.File("New.pglb"));

    // Old.pglb must exist on disk for choosing it to bring up the replace alert.
    std::ofstream(folder.File("Old.pglb")) << "x";
    // With answer 2, the dialog does not keep Old.pglb and moves on to the next queued file,
    // Other.pglb.
    CAlert::QueueAnswer(2);
    SaveFileDialogRecord::QueueFile(IDFile(folder.File("Old.pglb")));
    SaveFileDialogRecord::QueueFile(IDFile(folder.File("Other.pglb")));
    EXPECT_TRUE(show(chosen));
    EXPECT_EQ(chosen.GetPath(), folder.File("Other.pglb"));
    ASSERT_EQ(CAlert::GetShownAlerts().size(), 1u);
    const auto shown = SaveFileDialogRecord::GetShown();
    // One record per DoDialog call: the cancelled one, the one for New, and the one that ended on
    // Other.
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_FALSE(shown[0].saved);
    EXPECT_EQ(shown[2].defaultFile.GetPath(), "Default.pglb");
}

TEST_F(UiPanelsTest, TheKeyActionGoesThroughTheFiltersAndTheHostLooksUpItsShortcuts)
{
    InterfacePtr<IApplication> app(QuerySessionApplication());
    InterfacePtr<IActionManager> actions(app.get(), PMIID(IID_IACTIONMANAGER));
    InterfacePtr<IShortcutUtils> shortcuts(UtilsBoss::QueryUtils<IShortcutUtils>());
    InterfacePtr<IViewUtils> views(UtilsBoss::QueryUtils<IViewUtils>());
    InterfacePtr<IDocument> doc(DocumentUtils::NewDocument(PMString("Layout")));
    InterfacePtr<IControlView> front(views->QueryFrontView());
    InterfacePtr<IShortcutContext> context(front, PMIID(IID_ISHORTCUTCONTEXT));
    ASSERT_TRUE(context);
    // Keypad digit 3, whose shortcut text reads "Num 3".
    const VirtualKey key(kVirtualKeypadDigit0 + 3);

    // The host's own component has the key: it finds no action for it here.
    EXPECT_EQ(actions->GetActionComponent(kHostKeyActionID), ClassID(kHostActionComponentBoss));
    KeyEvents::PressKey(key, kShortcutModifierAlt);
    // The single press reached the host's component once.
    EXPECT_EQ(KeyEvents::CountHostKeyActions(), 1);
    InterfacePtr<IPMUnknown> menus(app->QueryMenuManager());
    InterfacePtr<IKeyEventInfo> pressed(menus, PMIID(IID_IKEYEVENTINFO));
    PMString text;
    VirtualKey got;
    int16 modifiers = 0;
    // The menu manager keeps the last pressed key and reports it as shortcut text.
    ASSERT_TRUE(pressed->GetKeyShortcut(text, got, modifiers));
    EXPECT_EQ(text.GetUTF8String(), "Alt+Num 3");

    // Shortcuts are per context; a key bound in the layout context runs its action (an undeclared one
    // is recorded and does nothing).
    shortcuts->SetShortcutForAction(PMString("Text"), key, 0, ActionID(0x1234));
    int32 other = 0;
    // The binding lives only in the Text context, so the layout view's context finds no action;
    // other comes back as 1.
    EXPECT_EQ(shortcuts->GetActionForShortcut(context.get(), key, 0, &other), ActionID());
    EXPECT_EQ(other, 1);
    shortcuts->SetShortcutForAction(PMString("Layout"), key, 0, ActionID(0x1235));
    EXPECT_EQ(shortcuts->GetActionForShortcut(context.get(), key, 0, nullptr), ActionID(0x1235));
    // Modifiers must match as well: Ctrl with the key finds nothing.
    EXPECT_EQ(shortcuts->GetActionForShortcut(context.get(), key, kShortcutModifierCtrl, nullptr), ActionID());
    KeyEvents::PressKey(key, 0);
    // The press runs exactly the action bound in the layout context.
    EXPECT_EQ(KeyEvents::GetPerformedKeyActions(), std::vector<ActionID>{ActionID(0x1235)});
    DocumentUtils::CloseDocument(doc);
}

TEST_F(UiPanelsTest, AnActionFilterMovesTheKeyActionToItsComponent)
{
    // Registering the filter boss as an action-filter service provider is enough for the action
    // manager to route the host key action through it.
    ObjectModel::Instance().AddServiceProvider(ServiceID(kActionFilterService), ClassID(kTestFilterBoss));
    InterfacePtr<IApplication> app(QuerySessionApplication());
    InterfacePtr<IActionManager> actions(app.get(), PMIID(IID_IACTIONMANAGER));
    EXPECT_EQ(actions->GetActionComponent(kHostKeyActionID), ClassID(kTestComponentBoss));
    // 'K' produces the host key action; the filter sends it to TestComponent, so the host's own
    // count stays 0.
    KeyEvents::PressKey(VirtualKey('K'), 0);
    EXPECT_EQ(gTestComponentActions, 1);
    EXPECT_EQ(KeyEvents::CountHostKeyActions(), 0);
}

TEST_F(UiPanelsTest, ARightClickAsksTheNearestHandlerAndContextMenusRecordTheirEntries)
{
    InterfacePtr<IControlView> holder(
        static_cast<IControlView*>(CreateObject(ClassID(kTestHandlerBoss), PMIID(IID_ICONTROLVIEW))));
    InterfacePtr<IControlView> inner(
        static_cast<IControlView*>(CreateObject(ClassID(kButtonWidgetBoss), PMIID(IID_ICONTROLVIEW))));
    InterfacePtr<IPanelControlData>(holder, PMIID(IID_IPANELCONTROLDATA))->AddWidget(inner.get());
    // The button has no handler of its own, so the click goes up to the holder, which records the
    // global point.
    EXPECT_TRUE(EventUtils::RightClick(inner.get(), GSysPoint{3, 4}));
    EXPECT_EQ(gRightClickAt.x, 3);
    // With no view there is nothing to ask, and the call returns false.
    EXPECT_FALSE(EventUtils::RightClick(nullptr, GSysPoint{}));

    InterfacePtr<IApplication> app(QuerySessionApplication());
    InterfacePtr<IPMUnknown> menus(app->QueryMenuManager());
    InterfacePtr<IContextMenuMgr> contextMenus(menus, PMIID(IID_ICONTEXTMENUMGR));
    // An unknown menu name still opens and records a menu, with no entries.
    contextMenus->HandleContextMenu(PMString("NoSuchMenu"), GSysPoint{5, 6}, GSysPoint{5, 6}, 0, inner.get(), 0);
    ASSERT_EQ(contextMenus->GetShownMenus().size(), 1u);
    EXPECT_TRUE(contextMenus->GetShownMenus()[0].entries.empty());
    EXPECT_FALSE(contextMenus->ChooseEntry(kHostKeyActionID));
    EXPECT_FALSE(contextMenus->ChooseEntry(kHostKeyActionID)); // the menu is closed
    EXPECT_TRUE(contextMenus->QueryMenu(kHostKeyActionID));
    EXPECT_FALSE(contextMenus->QueryMenu(ActionID(0x1234)));
}

} // namespace
