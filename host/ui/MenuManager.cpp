/*
 * Gives the host session its context menus and key shortcuts. Each context menu the host is asked
 * to show is recorded with the entries of the actions whose menu path matches the menu name. A
 * caller may then choose an entry of the last menu while it is still open. Pressing a key stores
 * it in the key event info and performs the host key action. That action's component looks up the
 * action the key is assigned to in the front view's shortcut context and performs it. A
 * mutex-guarded record counts host key actions and lists the assigned actions performed; a stop
 * hook clears it.
 */
#include "CActionComponent.h"
#include "CPMUnknown.h"
#include "Host.h"
#include "HostFactories.h"
#include "HostStartHooks.h"
#include "IActionManager.h"
#include "IActiveContext.h"
#include "IApplication.h"
#include "IContextMenuMgr.h"
#include "IControlView.h"
#include "IKeyEventInfo.h"
#include "IShortcutContext.h"
#include "IShortcutUtils.h"
#include "ISession.h"
#include "IViewUtils.h"
#include "InterfacePtr.h"

#include <mutex>
#include <vector>

namespace {

/// The session's action manager (one reference), or null.
IActionManager* QueryActionManager()
{
    BossObject* session = Host::SessionBoss();
    // Null when there is no session boss.
    return session ? static_cast<IActionManager*>(session->QueryInterface(PMIID(IID_IACTIONMANAGER))) : nullptr;
}

IActiveContext* ActiveContext()
{
    InterfacePtr<IApplication> app(QuerySessionApplication());
    // Null when there is no application.
    return app ? app->GetActiveContext() : nullptr;
}

class ContextMenuMgr : public CPMUnknown<IContextMenuMgr>
{
public:
    explicit ContextMenuMgr(IPMUnknown* boss) : CPMUnknown<IContextMenuMgr>(boss) {}

    void HandleContextMenu(const PMString& name, GSysPoint where, GSysPoint, int32, IControlView* view,
                           int32) override
    {
        InterfacePtr<IActionManager> actions(QueryActionManager());
        if (!actions)
            return;
        // States are updated before the entries are read, so each entry carries the state current
        // for this view.
        actions->UpdateActionStatesFor(ActiveContext(), view);
        // The two unnamed integers and the second point are ignored. A record is added even when
        // no action's path matches the name, which is compared as exact UTF-8 text.
        Shown shown{name, where, view, {}};
        const std::string path = name.GetUTF8String();
        for (ActionID a : actions->GetActions())
            if (actions->GetMenuPath(a) == path)
                shown.entries.push_back({a, actions->GetActionName(a), actions->GetActionState(a)});
        fShown.push_back(shown);
        // Holds its own reference to the view while the menu is open, replacing any widget of an
        // earlier menu.
        fOpen.reset(view ? static_cast<IControlView*>(view->QueryInterface(PMIID(IID_ICONTROLVIEW))) : nullptr);
        fMenuOpen = true;
    }

    bool16 QueryMenu(ActionID menuID) override
    {
        InterfacePtr<IActionManager> actions(QueryActionManager());
        return actions && actions->IsActionDeclared(menuID);
    }

    std::vector<Shown> GetShownMenus() const override { return fShown; }

    bool16 ChooseEntry(ActionID action) override
    {
        // Only the last shown menu can be chosen from, and only while it is open.
        if (!fMenuOpen || fShown.empty())
            return kFalse;
        const Shown& menu = fShown.back();
        // The menu closes before the entry is checked, so a refused choice still closes it. The
        // widget reference is dropped on return.
        InterfacePtr<IControlView> widget(std::move(fOpen));
        fMenuOpen = false;
        bool offered = false;
        for (const Entry& e : menu.entries)
            if (e.action == action && (e.state & 1))
                offered = true;
        InterfacePtr<IActionManager> actions(QueryActionManager());
        if (!offered || !actions)
            return kFalse;
        return actions->PerformActionFor(ActiveContext(), action, widget.get());
    }

    void Dismiss() override
    {
        // Closes the menu but keeps the record of shown menus.
        fOpen.reset();
        fMenuOpen = false;
    }
    void ClearRecord() override
    {
        Dismiss();
        fShown.clear();
    }

private:
    std::vector<Shown> fShown;
    InterfacePtr<IControlView> fOpen; // the widget of the open menu, kept while the menu is open
    bool fMenuOpen = false;
};

class KeyEventInfo : public CPMUnknown<IKeyEventInfo>
{
public:
    explicit KeyEventInfo(IPMUnknown* boss) : CPMUnknown<IKeyEventInfo>(boss) {}

    bool16 GetKeyShortcut(PMString& text, VirtualKey& key, int16& modifiers) const override
    {
        // False until a valid key has been stored.
        if (!fKey.IsValid())
            return kFalse;
        InterfacePtr<IShortcutUtils> shortcuts(UtilsBoss::QueryUtils<IShortcutUtils>());
        // Gives untranslated names; the text is empty when the utilities are missing.
        text = shortcuts ? shortcuts->GetShortcutString(fKey, fModifiers, kFalse) : PMString();
        key = fKey;
        modifiers = fModifiers;
        return kTrue;
    }
    void SetPressedKey(const VirtualKey& key, int16 modifiers) override
    {
        fKey = key;
        fModifiers = modifiers;
    }

private:
    VirtualKey fKey;
    int16 fModifiers = 0;
};

/// The shortcut context of the layout view.
class ShortcutContext : public CPMUnknown<IShortcutContext>
{
public:
    explicit ShortcutContext(IPMUnknown* boss) : CPMUnknown<IShortcutContext>(boss) {}
    PMString GetContextName() const override { return PMString("Layout", PMString::kDontTranslateDuringCall); }
};

// Shared by every caller, so each read and write holds the mutex.
struct KeyRecord
{
    std::mutex mutex;
    int32 hostKeyActions = 0;
    std::vector<ActionID> performed;
};

KeyRecord& Keys()
{
    // Never destroyed: the host may be stopped from a static destructor.
    static auto& record = *new KeyRecord();
    return record;
}

/// The host's own component: the key action carries out the host action the pressed key is assigned to
/// in the front view's shortcut context.
class HostActionComponent : public CActionComponent
{
public:
    explicit HostActionComponent(IPMUnknown* boss) : CActionComponent(boss) {}

    void UpdateActionStates(IActiveContext*, IActionStateList* list, GSysPoint, IPMUnknown*) override
    {
        // Sets only the host key action to enabled and leaves the other entries as they were.
        for (int32 i = 0; list && i < list->Length(); ++i)
            if (list->GetNthAction(i) == kHostKeyActionID)
                list->SetNthActionState(i, IActionStateList::kEnabledAction);
    }

    void DoAction(IActiveContext* context, ActionID action, GSysPoint, IPMUnknown* widget) override
    {
        if (action != kHostKeyActionID)
            return;
        {
            std::lock_guard<std::mutex> lock(Keys().mutex);
            // Counted before any lookup, so every host key action counts, even when no key is
            // stored or none is assigned.
            ++Keys().hostKeyActions;
        }
        InterfacePtr<IApplication> app(QuerySessionApplication());
        InterfacePtr<IPMUnknown> menus(app ? app->QueryMenuManager() : nullptr);
        // The key comes from the key event info on the session's menu manager, where
        // KeyEvents::PressKey stores it.
        InterfacePtr<IKeyEventInfo> keys(menus, PMIID(IID_IKEYEVENTINFO));
        PMString text;
        VirtualKey key;
        int16 modifiers = 0;
        if (!keys || !keys->GetKeyShortcut(text, key, modifiers))
            return;
        InterfacePtr<IViewUtils> views(UtilsBoss::QueryUtils<IViewUtils>());
        InterfacePtr<IControlView> front(views ? views->QueryFrontView() : nullptr);
        InterfacePtr<IShortcutContext> shortcutContext(front, PMIID(IID_ISHORTCUTCONTEXT));
        InterfacePtr<IShortcutUtils> shortcuts(UtilsBoss::QueryUtils<IShortcutUtils>());
        // Example: if Ctrl+Num 5 is assigned to an action in the front view's context, that action
        // is recorded and performed. A front view without a shortcut context passes null, which
        // finds no action.
        const ActionID assigned =
            shortcuts ? shortcuts->GetActionForShortcut(shortcutContext.get(), key, modifiers, nullptr) : ActionID();
        InterfacePtr<IActionManager> actions(QueryActionManager());
        // A key assigned to the host key action itself is not performed, so this action never runs
        // itself again.
        if (assigned == ActionID() || assigned == kHostKeyActionID || !actions)
            return;
        {
            std::lock_guard<std::mutex> lock(Keys().mutex);
            // The lock is released before the action runs, so the action may press keys or read
            // the record without blocking on the non-recursive mutex.
            Keys().performed.push_back(assigned);
        }
        actions->PerformActionFor(context, assigned, widget);
    }
};

void RegisterMenuManager()
{
    using namespace HostFactories;
    Register<ContextMenuMgr>(kContextMenuMgrImpl);
    Register<KeyEventInfo>(kKeyEventInfoImpl);
    Register<ShortcutContext>(kShortcutContextImpl);
    Register<HostActionComponent>(kHostActionComponentImpl);
    DefineClass(kHostActionComponentBoss, "kHostActionComponentBoss",
                {{IID_IACTIONCOMPONENT, kHostActionComponentImpl}});
    ObjectModel& om = ObjectModel::Instance();
    om.AddInterfaceToClass(ClassID(kSessionBoss), PMIID(IID_ICONTEXTMENUMGR), ImplementationID(kContextMenuMgrImpl));
    om.AddInterfaceToClass(ClassID(kSessionBoss), PMIID(IID_IKEYEVENTINFO), ImplementationID(kKeyEventInfoImpl));
    om.AddInterfaceToClass(ClassID(kSessionBoss), PMIID(IID_ISHORTCUTCONTEXT), ImplementationID(kShortcutContextImpl));
}

void ForgetKeys()
{
    // Runs at host stop, so counts and performed actions do not carry into the next start.
    KeyEvents::ClearRecord();
}

// Adds both the start hook and the stop hook during static initialization.
const bool gHooked = HostStartHooks::Add(&RegisterMenuManager) && Host::AddStopHook(&ForgetKeys);

} // namespace

namespace KeyEvents {

void PressKey(const VirtualKey& key, int16 modifiers)
{
    InterfacePtr<IApplication> app(QuerySessionApplication());
    InterfacePtr<IPMUnknown> menus(app ? app->QueryMenuManager() : nullptr);
    InterfacePtr<IKeyEventInfo> keys(menus, PMIID(IID_IKEYEVENTINFO));
    InterfacePtr<IActionManager> actions(QueryActionManager());
    // A non-null keys implies app was not null, so app is safe to use below.
    if (!keys || !actions)
        return;
    // The key must be stored before the action runs, because the component reads it back from
    // here.
    keys->SetPressedKey(key, modifiers);
    actions->PerformAction(app->GetActiveContext(), kHostKeyActionID);
}

int32 CountHostKeyActions()
{
    std::lock_guard<std::mutex> lock(Keys().mutex);
    // Each read takes the lock; GetPerformedKeyActions returns a copy made under it.
    return Keys().hostKeyActions;
}

std::vector<ActionID> GetPerformedKeyActions()
{
    std::lock_guard<std::mutex> lock(Keys().mutex);
    return Keys().performed;
}

void ClearRecord()
{
    // Resets the count and the list together under one lock.
    std::lock_guard<std::mutex> lock(Keys().mutex);
    Keys().hostKeyActions = 0;
    Keys().performed.clear();
}

} // namespace KeyEvents
