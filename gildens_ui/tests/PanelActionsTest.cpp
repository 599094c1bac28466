/*
 * Tests the library panel's row context menu, the plug-in's panel actions and the keypad shortcut
 * path, using a fixture that holds a document, a target page item and two open libraries, each
 * shown in a panel. Each test drives the UI through the fixture's helpers (Select, Row, Panel) and
 * the host's menu, action, dialog and alert managers. It then checks the results through the
 * target's persisted tag, the document root's child count, the undo history and the recorded
 * alerts and dialogs. SetUp clears the save-dialog and key-event records so that the counts a test
 * checks come only from that test. ShortcutActionTest adds a helper that binds keypad 5 to a
 * package with a timestamp.
 */
#include "LibraryPanelFixture.h"

#include "CEventHandler.h"
#include "CmdUtils.h"
#include "CommandJournal.h"
#include "ErrorUtils.h"
#include "FaultInjector.h"
#include "FileUtils.h"
#include "GildenUIActions.h"
#include "IActionManager.h"
#include "IContextMenuMgr.h"
#include "DialogDriver.h"
#include "IDialogMgr.h"
#include "ILibraryExtension.h"
#include "IActionFilter.h"
#include "ObjectModel.h"
#include "IGildenPersistInfo.h"
#include "ILibraryItemName.h"
#include "IKeyEventInfo.h"
#include "ILibraryExtensionUtils.h"
#include "IQvGildenFlavorSwitch.h"
#include "IQvStylingUtils.h"
#include "QvStylingID.h"
#include "ISaveFileDialog.h"
#include "ISelectionManager.h"
#include "ISelectionUtils.h"
#include "IShortcutUtils.h"

#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Every row menu must carry this name; RightClick compares against it, and the untranslated flag
// keeps the comparison literal.
const PMString kMenuName("0x49640RtMenuLibrary", PMString::kDontTranslateDuringCall);

class PanelActionsTest : public LibraryPanelTest
{
protected:
    // Holds the host's record of shown context menus and lets tests choose an entry from the last
    // one.
    InterfacePtr<IContextMenuMgr> menus;
    InterfacePtr<IActionManager> actions;
    // Used to check whether a library is marked as a package library and to pre-tag items.
    InterfacePtr<IQvStylingUtils> engine;

    // The base fixture's SetUp runs first. The ASSERT ends the test early if any of the three
    // interfaces could not be obtained.
    void SetUp() override
    {
        LibraryPanelTest::SetUp();
        InterfacePtr<IApplication> app(QuerySessionApplication());
        InterfacePtr<IPMUnknown> menuManager(app->QueryMenuManager());
        // forget() hands the queried reference to the member, so the temporary InterfacePtr does
        // not release it.
        menus.reset(InterfacePtr<IContextMenuMgr>(menuManager, PMIID(IID_ICONTEXTMENUMGR)).forget());
        actions.reset(InterfacePtr<IActionManager>(app.get(), PMIID(IID_IACTIONMANAGER)).forget());
        engine.reset(UtilsBoss::QueryUtils<IQvStylingUtils>());
        ASSERT_TRUE(menus && actions && engine);
        SaveFileDialogRecord::ClearRecord();
        KeyEvents::ClearRecord();
    }

    /// Right-clicks a row of a panel and gives the states of the menu's entries by action.
    std::map<uint32, int16> RightClick(IControlView* panel, int32 row)
    {
        // A new menu is detected by the count of shown menus growing by exactly one; any other
        // change counts as no menu.
        const size_t before = menus->GetShownMenus().size();
        // The test expects the right-click call itself to return false; the menu is judged by the
        // manager's record.
        EXPECT_FALSE(EventUtils::RightClick(Row(panel, row), GSysPoint{40, 70}));
        const auto shown = menus->GetShownMenus();
        std::map<uint32, int16> states;
        if (shown.size() != before + 1) {
            ADD_FAILURE() << "no menu";
            // An empty map makes a caller's states[...] lookup insert and return 0, so a missing
            // menu reads as every entry disabled.
            return states;
        }
        EXPECT_EQ(shown.back().name, kMenuName);
        EXPECT_EQ(shown.back().where.x, 40);
        EXPECT_EQ(shown.back().where.y, 70);
        // The menu must open at the clicked point (40, 70) and belong to the clicked row's view.
        EXPECT_EQ(shown.back().view, Row(panel, row));
        // Entries are keyed by the raw action value. The states seen in these tests are 0 for
        // disabled, 1 for enabled and 3 for enabled and ticked.
        for (const auto& e : shown.back().entries)
            states[e.action.Get()] = e.state;
        return states;
    }
    void DeselectAll()
    {
        InterfacePtr<ISelectionUtils> selection(UtilsBoss::QueryUtils<ISelectionUtils>());
        InterfacePtr<ISelectionManager> manager(selection->QueryActiveSelection());
        manager->DeselectAll(nullptr);
    }
    void SelectTarget()
    {
        InterfacePtr<ISelectionUtils> selection(UtilsBoss::QueryUtils<ISelectionUtils>());
        InterfacePtr<ISelectionManager> manager(selection->QueryActiveSelection());
        ASSERT_TRUE(manager->SelectPageItems(UIDList(target)));
    }
    // Returns an empty string both when the target has no tag interface and when its item name is
    // empty; tests treat either case as untagged.
    PMString TagOfTarget() const
    {
        InterfacePtr<IGildenPersistInfo> tag(target, PMIID(IID_IGILDENPERSISTINFO));
        return tag ? tag->GetItemName() : PMString();
    }
};

TEST_F(PanelActionsTest, TheRowMenuOffersTheActionsInTheStatesOfThePanel)
{
    // One item selected, a page item selected: every entry is enabled, the plain library's mark ticked.
    SelectTarget();
    // Row 0 is item a, row 1 is b and row 2 is c.
    Select(Panel(0), {0});
    auto states = RightClick(Panel(0), 0);
    EXPECT_EQ(states, (std::map<uint32, int16>{{kPackageDialogActionID, 1}, {kApplyPackageActionID, 1},
                                               {kReapplyPackageActionID, 1}, {kPlacePackageItemsActionID, 1},
                                               {kMarkPackageLibraryActionID, 1}, {kMarkPlainLibraryActionID, 3},
                                               {kNewPackageLibraryActionID, 1}}));
    // Nothing selected on the page: applying changes nothing.
    DeselectAll();
    // A fresh right-click comes before each ChooseEntry, so the entry is chosen from a menu built
    // for the current page selection.
    RightClick(Panel(0), 0);
    menus->ChooseEntry(ActionID(kApplyPackageActionID));
    EXPECT_EQ(TagOfTarget(), PMString());

    // Two items: only place; none: none of the four.
    Select(Panel(0), {0, 2});
    // Rows 0 and 2 give two selected items. Only place accepts more than one item, so the dialog,
    // apply and re-apply entries read 0.
    states = RightClick(Panel(0), 2);
    EXPECT_EQ((std::vector<int16>{states[kPackageDialogActionID], states[kApplyPackageActionID],
                                  states[kReapplyPackageActionID], states[kPlacePackageItemsActionID]}),
              (std::vector<int16>{0, 0, 0, 1}));
    Select(Panel(0), {});
    states = RightClick(Panel(0), 1);
    EXPECT_EQ((std::vector<int16>{states[kPackageDialogActionID], states[kApplyPackageActionID],
                                  states[kReapplyPackageActionID], states[kPlacePackageItemsActionID]}),
              (std::vector<int16>{0, 0, 0, 0}));

    // Marking the library a package library ticks that entry; a read-only plain library cannot be marked.
    ASSERT_TRUE(menus->ChooseEntry(ActionID(kMarkPackageLibraryActionID)));
    EXPECT_TRUE(engine->IsGildenFlavor(library));
    states = RightClick(Panel(0), 1);
    EXPECT_EQ(states[kMarkPackageLibraryActionID], 3);
    EXPECT_EQ(states[kMarkPlainLibraryActionID], 1);
    // Once the second library is read-only, its panel disables marking as a package library and
    // keeps the plain entry ticked. Choosing the disabled entry returns false and leaves the
    // library unmarked.
    second->SetReadOnly(kTrue);
    states = RightClick(Panel(1), 0);
    EXPECT_EQ(states[kMarkPackageLibraryActionID], 0);
    EXPECT_EQ(states[kMarkPlainLibraryActionID], 3);
    EXPECT_FALSE(menus->ChooseEntry(ActionID(kMarkPackageLibraryActionID)));
    EXPECT_FALSE(engine->IsGildenFlavor(second));
}

TEST_F(PanelActionsTest, AWidgetOutsideEveryLibraryPanelDisablesThePanelActions)
{
    SelectTarget();
    Select(Panel(0), {0});
    // The button belongs to no library panel, so actions updated for it cannot find a library or a
    // selection.
    InterfacePtr<IControlView> stray(
        static_cast<IControlView*>(CreateObject(ClassID(kButtonWidgetBoss), PMIID(IID_ICONTROLVIEW))));
    actions->UpdateActionStatesFor(nullptr, stray.get());
    for (uint32 action : {kPackageDialogActionID, kApplyPackageActionID, kReapplyPackageActionID,
                          kPlacePackageItemsActionID, kMarkPackageLibraryActionID, kMarkPlainLibraryActionID})
        EXPECT_EQ(actions->GetActionState(ActionID(action)), 0) << std::hex << action;
    // Making a new package library needs no panel, so it stays enabled.
    EXPECT_EQ(actions->GetActionState(ActionID(kNewPackageLibraryActionID)), 1);
    EXPECT_FALSE(actions->PerformActionFor(nullptr, ActionID(kMarkPackageLibraryActionID), stray.get()));
    EXPECT_FALSE(engine->IsGildenFlavor(library));
}

TEST_F(PanelActionsTest, ApplyAndPlaceWorkOnTheSelectedItems)
{
    SelectTarget();
    Select(Panel(0), {1});
    RightClick(Panel(0), 1);
    ASSERT_TRUE(menus->ChooseEntry(ActionID(kApplyPackageActionID)));
    // Applying row 1 tags the target with item b's name.
    EXPECT_EQ(TagOfTarget(), PMString("B"));

    // Re-applying the selected item is the engine's one command on the front document.
    RightClick(Panel(0), 1);
    // The journal records only the commands issued after its construction, so it sees the re-apply
    // alone.
    testkit::CommandJournal journal;
    ASSERT_TRUE(menus->ChooseEntry(ActionID(kReapplyPackageActionID)));
    const auto reapply = journal.OfClass(ClassID(kReapplyGildenCmdBoss));
    ASSERT_EQ(reapply.size(), 1u);
    EXPECT_EQ(reapply[0]->result, kSuccess);
    EXPECT_EQ(TagOfTarget(), PMString("B"));

    // Place leaves the flavor switch as it was and tags each placed item.
    InterfacePtr<IQvGildenFlavorSwitch> flavorSwitch(QueryGildenFlavorSwitch());
    ASSERT_TRUE(flavorSwitch);
    InterfacePtr<IHierarchy> root(PageItemUtils::GetDocumentRoot(::GetDataBase(doc)), PMIID(IID_IHIERARCHY));
    // The count before placing lets the new children be found by index: before and before + 1.
    const int32 before = root->GetChildCount();
    Select(Panel(0), {0, 2});
    RightClick(Panel(0), 0);
    ASSERT_TRUE(menus->ChooseEntry(ActionID(kPlacePackageItemsActionID)));
    EXPECT_TRUE(flavorSwitch->GetBool());
    // Rows 0 and 2 place a then c in row order, so the child at before + 1 is c.
    ASSERT_EQ(root->GetChildCount(), before + 2);
    InterfacePtr<IGildenPersistInfo> tag(UIDRef(::GetDataBase(doc), root->GetChildUID(before + 1)),
                                         PMIID(IID_IGILDENPERSISTINFO));
    ASSERT_TRUE(tag);
    EXPECT_EQ(tag->GetItemName(), PMString("C"));

    // A disabled entry does nothing.
    Select(Panel(0), {});
    RightClick(Panel(0), 0);
    // With no row selected the place entry is disabled; ChooseEntry returns false and the root
    // gains no children.
    EXPECT_FALSE(menus->ChooseEntry(ActionID(kPlacePackageItemsActionID)));
    EXPECT_EQ(root->GetChildCount(), before + 2);
}

TEST_F(PanelActionsTest, APlacementThatFailsIsToldInAnAlertAndPlacesNothing)
{
    InterfacePtr<IQvGildenFlavorSwitch> flavorSwitch(QueryGildenFlavorSwitch());
    ASSERT_TRUE(flavorSwitch);
    IDataBase* db = ::GetDataBase(doc);
    // The history is cleared so that CountUndoSteps counts only steps left by this placement.
    CmdUtils::ClearHistory(db);
    InterfacePtr<IHierarchy> root(PageItemUtils::GetDocumentRoot(db), PMIID(IID_IHIERARCHY));
    const int32 before = root->GetChildCount();
    Select(Panel(0), {0, 1, 2});
    RightClick(Panel(0), 0);
    // Armed with the count 2 and the not-found error: the first placement runs, the second fails,
    // and Seen() of 2 shows that the third was never issued.
    testkit::FaultInjector fault(ClassID(kPlaceLibraryItemsCmdBoss), 2, kLibraryAssetNotFoundError);
    ASSERT_TRUE(menus->ChooseEntry(ActionID(kPlacePackageItemsActionID)));
    EXPECT_EQ(fault.Seen(), 2) << "the third item is not tried";
    // The first placement is taken back with the failed one, leaving no child and no undo step.
    EXPECT_EQ(root->GetChildCount(), before);
    EXPECT_EQ(CmdUtils::CountUndoSteps(db), 0);
    EXPECT_TRUE(flavorSwitch->GetBool());
    ASSERT_EQ(CAlert::GetShownAlerts().size(), 1u);
    // The alert embeds the host's text for the injected error.
    EXPECT_EQ(CAlert::GetShownAlerts()[0].message.GetUTF8String(),
              "The items could not be placed (" +
                  ErrorUtils::PMGetErrorString(kLibraryAssetNotFoundError).GetUTF8String() + "). Nothing was placed.");
}

TEST_F(PanelActionsTest, ThePackageDialogOpensForTheSelectedItemAndCancelChangesNothing)
{
    InterfacePtr<IApplication> app(QuerySessionApplication());
    InterfacePtr<IDialogMgr> dialogs(app.get(), PMIID(IID_IDIALOGMGR));
    // The count of modal runs before the action shows whether the dialog opened exactly once.
    const int32 runs = dialogs->CountModalRuns();
    Select(Panel(0), {2});
    RightClick(Panel(0), 2);
    InterfacePtr<ILibraryExtension> data(ItemRef(library, c), PMIID(IID_ILIBRARYEXTENSION));
    ASSERT_TRUE(data);
    // The entry count of item c's package data is compared after Cancel to show that the dialog
    // wrote nothing.
    const int32 entries = data->CountEntries();
    dialogs->QueueModalScript([](DialogDriver& d) { d.PressCancel(); });
    ASSERT_TRUE(menus->ChooseEntry(ActionID(kPackageDialogActionID)));
    EXPECT_EQ(dialogs->CountModalRuns(), runs + 1);
    EXPECT_EQ(data->CountEntries(), entries);
}

TEST_F(PanelActionsTest, NewPackageLibraryIsMadeThroughTheSaveDialogAndMarked)
{
    // Cancelled: nothing is made.
    SaveFileDialogRecord::QueueCancel();
    // The queued cancel answers the save dialog. PerformAction still returns true, and the number
    // of libraries stays at the fixture's two.
    ASSERT_TRUE(actions->PerformAction(nullptr, ActionID(kNewPackageLibraryActionID)));
    EXPECT_EQ(manager->CountLibraries(), 2);
    ASSERT_EQ(SaveFileDialogRecord::GetShown().size(), 1u);
    const auto shown = SaveFileDialogRecord::GetShown()[0];
    EXPECT_EQ(shown.title.GetUTF8String(), "New Style Package Library");
    EXPECT_EQ(shown.defaultFile.GetPath(), "Style Packages.pglb");
    EXPECT_EQ(shown.extensions, std::vector<PMString>{PMString("pglb")});
    EXPECT_EQ(shown.typeID, 0xC802u);

    // Saved: the file gets its extension, the library opens in a new panel marked as a package library.
    SaveFileDialogRecord::QueueFile(IDFile(folder + "/Mine"));
    ASSERT_TRUE(actions->PerformAction(nullptr, ActionID(kNewPackageLibraryActionID)));
    InterfacePtr<ILibrary> made(manager->QueryLibraryByFile(IDFile(folder + "/Mine.pglb")));
    ASSERT_TRUE(made);
    EXPECT_TRUE(engine->IsGildenFlavor(made));
    // The new library opens in the third panel.
    EXPECT_EQ(Panels()->GetPanelFromWidgetID(WidgetID(0x8667)), Panel(2));
    EXPECT_TRUE(CAlert::GetShownAlerts().empty());
}

TEST_F(PanelActionsTest, ALibraryFileThatCannotBeWrittenGivesAnAlertAndNothingIsLost)
{
    // An existing library file is not replaced unless the user says so.
    const std::string existing = folder + "/Old.pglb";
    std::ofstream(existing) << "keep";
    // The queued answer 2 picks the second alert button, refusing to replace the existing file.
    CAlert::QueueAnswer(2); // "No"
    SaveFileDialogRecord::QueueFile(IDFile(existing));
    // A cancel is queued after the file so the action can end without choosing another file.
    SaveFileDialogRecord::QueueCancel();
    ASSERT_TRUE(actions->PerformAction(nullptr, ActionID(kNewPackageLibraryActionID)));
    std::stringstream kept;
    kept << std::ifstream(existing).rdbuf();
    EXPECT_EQ(kept.str(), "keep");
    EXPECT_EQ(manager->CountLibraries(), 2);

    // A folder that does not exist: the host's alert, no library.
    CAlert::ClearRecord();
    // The parent folders do not exist, so creating the library fails and the host's alert names
    // the file.
    SaveFileDialogRecord::QueueFile(IDFile(folder + "/no/such/folder/X.pglb"));
    ASSERT_TRUE(actions->PerformAction(nullptr, ActionID(kNewPackageLibraryActionID)));
    EXPECT_EQ(manager->CountLibraries(), 2);
    ASSERT_EQ(CAlert::GetShownAlerts().size(), 1u);
    EXPECT_NE(CAlert::GetShownAlerts()[0].message.GetUTF8String().find("X.pglb"), std::string::npos);
    // The failed creation must not mark the fixture's first library either.
    EXPECT_FALSE(engine->IsGildenFlavor(library));
}

class ShortcutActionTest : public PanelActionsTest
{
protected:
    // Keypad 5, built from keypad 0 plus 5.
    const VirtualKey kNum5{kVirtualKeypadDigit0 + 5};
    // Binds keypad 5 with the given modifiers to a package item, using an empty code list. The
    // stamp becomes the package's time, which decides which package wins when several share the
    // key.
    void SetShortcut(ILibrary* lib, LibraryAssetID id, int16 modifiers, uint64 stamp)
    {
        InterfacePtr<ILibraryExtensionUtils> utils(UtilsBoss::QueryUtils<ILibraryExtensionUtils>());
        const GlobalTime time(stamp);
        ASSERT_EQ(utils->SetPackageData(ItemRef(lib, id), {}, kTrue, int32(kNum5.GetVirtualKey()), modifiers, &time),
                  kSuccess);
    }
};

TEST_F(ShortcutActionTest, TheFilterHandsOnlyTheHostsKeyActionToThePlugIn)
{
    // Both the host's key action and the plug-in's own apply action must resolve to the plug-in's
    // action component.
    EXPECT_EQ(actions->GetActionComponent(kHostKeyActionID), ClassID(kGildenUIActionComponentBoss));
    EXPECT_EQ(actions->GetActionComponent(ActionID(kApplyPackageActionID)), ClassID(kGildenUIActionComponentBoss));

    InterfacePtr<IActionFilter> filter(
        static_cast<IActionFilter*>(CreateObject(ClassID(kGildenUIActionFilterBoss), PMIID(IID_IACTIONFILTER))));
    ASSERT_TRUE(filter);
    struct Case
    {
        uint32 component, action;
        bool hasValue;
        int16 value;
        uint32 expected;
    };
    const uint32 host = kHostActionComponentBoss, ours = kGildenUIActionComponentBoss;
    // Only the host's key action coming from the host component, with no value or a value of 0, is
    // redirected to the plug-in. A value of 1, another action, or another component leaves the
    // component unchanged.
    const Case cases[] = {
        {host, kHostKeyActionID.Get(), false, 0, ours}, {host, kHostKeyActionID.Get(), true, 0, ours},
        {host, kHostKeyActionID.Get(), true, 1, host},  {host, 0x1D34D, false, 0, host},
        {0x1D320, kHostKeyActionID.Get(), false, 0, 0x1D320},
    };
    for (const Case& c : cases) {
        ClassID component(c.component);
        ActionID action(c.action);
        PMString name("Key");
        int16 value = c.value;
        uint32 flags = 0;
        filter->FilterAction(&component, &action, &name, PMString(), c.hasValue ? &value : nullptr, &flags);
        EXPECT_EQ(component, ClassID(c.expected)) << std::hex << c.component << " " << c.action << " " << c.value;
        // The filter may change the component but never the action.
        EXPECT_EQ(action, ActionID(c.action));
    }
}

TEST_F(ShortcutActionTest, TheNewestPackageWithTheKeyIsAppliedToTheSelection)
{
    // Without Ctrl, the candidates are a at time 200, c at 300 and Far at 300. The two at 300 tie,
    // and Far from the second library wins even though c is visited first. b needs Ctrl, so it is
    // not a candidate.
    SetShortcut(library, a, 0, 200);
    SetShortcut(second, far, 0, 300);
    SetShortcut(library, c, 0, 300); // same time, visited before the second library's
    SetShortcut(library, b, kShortcutModifierCtrl, 900);
    SelectTarget();
    KeyEvents::PressKey(kNum5, 0);
    EXPECT_EQ(TagOfTarget(), PMString("Far"));
    // A count of 0 means the plug-in consumed the key instead of passing it to the host.
    EXPECT_EQ(KeyEvents::CountHostKeyActions(), 0);
    KeyEvents::PressKey(kNum5, kShortcutModifierCtrl);
    EXPECT_EQ(TagOfTarget(), PMString("B"));

    // The newest package without a name is not applied: the key goes to the host.
    InterfacePtr<ILibraryItems> items(library, PMIID(IID_ILIBRARYITEMS));
    InterfacePtr<IPMUnknown> item(items->QueryItem(b));
    InterfacePtr<ILibraryItemName> name(item, PMIID(IID_ILIBRARYITEMNAME));
    // b is still the newest Ctrl package. Because its name is now empty it is skipped entirely:
    // the tag stays B and the key goes to the host.
    name->SetName(PMString());
    KeyEvents::PressKey(kNum5, kShortcutModifierCtrl);
    EXPECT_EQ(TagOfTarget(), PMString("B"));
    EXPECT_EQ(KeyEvents::CountHostKeyActions(), 1);
}

TEST_F(ShortcutActionTest, AnApplicationThatFailsIsToldInAnAlertAndChangesNothing)
{
    SetShortcut(library, a, 0, 200);
    IDataBase* db = ::GetDataBase(doc);
    SelectTarget();
    // The target starts tagged "Old", and the history is then cleared, so any change or undo step
    // below comes from the failing ways.
    ASSERT_EQ(engine->TagItemsWithGilden(UIDList(target), library, PMString("Old")), kSuccess);
    CmdUtils::ClearHistory(db);
    const struct
    {
        const char* way;
        ClassID failing;
        std::function<void()> act;
    } ways[] = {
        {"the apply action", ClassID(kQvStyling_PassElementStyleCmdBoss),
         [&] {
             Select(Panel(0), {1});
             RightClick(Panel(0), 1);
             EXPECT_TRUE(menus->ChooseEntry(ActionID(kApplyPackageActionID)));
         }},
        {"the keypad shortcut", ClassID(kQvStyling_PassElementStyleCmdBoss), [&] { KeyEvents::PressKey(kNum5, 0); }},
        {"the re-apply action", ClassID(kReapplyGildenCmdBoss),
         [&] {
             Select(Panel(0), {0});
             RightClick(Panel(0), 0);
             EXPECT_TRUE(menus->ChooseEntry(ActionID(kReapplyPackageActionID)));
         }},
    };
    for (const auto& w : ways) {
        CAlert::ClearRecord();
        // Armed for the first command of the given class. Each way must trigger it, leave the tag,
        // add no undo step and show exactly one alert carrying the kFailure text.
        testkit::FaultInjector fault(w.failing, 1);
        w.act();
        EXPECT_TRUE(fault.Fired()) << w.way;
        EXPECT_EQ(TagOfTarget(), PMString("Old")) << w.way;
        EXPECT_EQ(CmdUtils::CountUndoSteps(db), 0) << w.way;
        std::vector<std::string> shown;
        for (const auto& alert : CAlert::GetShownAlerts())
            shown.push_back(alert.message.GetUTF8String());
        EXPECT_EQ(shown, std::vector<std::string>{"The package could not be applied (" +
                                                  ErrorUtils::PMGetErrorString(kFailure).GetUTF8String() +
                                                  "). Nothing was changed."})
            << w.way;
    }
    // The keypad way reached the package path even though it failed, so the host never received
    // the key.
    EXPECT_EQ(KeyEvents::CountHostKeyActions(), 0) << "the key was the package's";

    // An application that succeeds tells nothing.
    CAlert::ClearRecord();
    // The same key with no fault applies a, adds one undo step and shows no alert.
    KeyEvents::PressKey(kNum5, 0);
    EXPECT_EQ(TagOfTarget(), PMString("A"));
    EXPECT_EQ(CmdUtils::CountUndoSteps(db), 1);
    EXPECT_TRUE(CAlert::GetShownAlerts().empty());
}

TEST_F(ShortcutActionTest, TheKeyGoesToTheHostWhenItBindsItOrNothingApplies)
{
    SetShortcut(library, a, 0, 200);
    // No selection: nothing applied, the host's component has the key.
    KeyEvents::PressKey(kNum5, 0);
    EXPECT_EQ(KeyEvents::CountHostKeyActions(), 1);
    EXPECT_EQ(TagOfTarget(), PMString());

    // The host binds the key: its action runs, no package is applied.
    SelectTarget();
    InterfacePtr<IShortcutUtils> shortcuts(UtilsBoss::QueryUtils<IShortcutUtils>());
    // Binding keypad 5 in the host's Layout context to the new-library action makes the host run
    // that action, which shows one save dialog and applies no package.
    shortcuts->SetShortcutForAction(PMString("Layout"), kNum5, 0, ActionID(kNewPackageLibraryActionID));
    KeyEvents::PressKey(kNum5, 0);
    EXPECT_EQ(TagOfTarget(), PMString());
    EXPECT_EQ(KeyEvents::CountHostKeyActions(), 2);
    EXPECT_EQ(KeyEvents::GetPerformedKeyActions(), std::vector<ActionID>{ActionID(kNewPackageLibraryActionID)});
    EXPECT_EQ(SaveFileDialogRecord::GetShown().size(), 1u);

    // Another key that no package has is the host's too.
    shortcuts->SetShortcutForAction(PMString("Layout"), kNum5, 0, ActionID());
    // No package is bound to keypad 6, so it goes to the host and raises the count to 3.
    KeyEvents::PressKey(VirtualKey(kVirtualKeypadDigit0 + 6), 0);
    EXPECT_EQ(KeyEvents::CountHostKeyActions(), 3);
    KeyEvents::PressKey(kNum5, 0);
    EXPECT_EQ(TagOfTarget(), PMString("A"));
}

} // namespace
