/*
 * Gives the host's session object its application, active-context, active-view and action-manager
 * interfaces, which a start hook registers on the session boss. The action manager collects
 * actions on first need: the host's key action, plus every action declared in the UI resources of
 * loaded plug-ins. The action filter services then pick which component answers each action.
 * Updating states hands each component a list of its own actions to enable, disable or retitle.
 * Performing an action checks that it is declared, refreshes all states and checks it is enabled
 * before calling the component's DoAction.
 */
#include "CPMUnknown.h"
#include "DocumentUtils.h"
#include "Host.h"
#include "HostFactories.h"
#include "HostStartHooks.h"
#include "IActionComponent.h"
#include "IActionFilter.h"
#include "IActionManager.h"
#include "IActiveContext.h"
#include "IApplication.h"
#include "IPanelMgr.h"
#include "IControlView.h"
#include "ISelectionManager.h"
#include "ISelectionUtils.h"
#include "ISession.h"
#include "InterfacePtr.h"
#include "UIResources.h"

#include <algorithm>
#include <map>

namespace {

// Each method answers by querying its own boss for a sibling interface; the two Query methods pass
// the queried reference on to the caller, while GetActiveContext lets its reference go before
// returning.
class Application : public CPMUnknown<IApplication>
{
public:
    explicit Application(IPMUnknown* boss) : CPMUnknown<IApplication>(boss) {}

    IActiveContext* GetActiveContext() override
    {
        InterfacePtr<IActiveContext> context(this, PMIID(IID_IACTIVECONTEXT));
        return context.get(); // borrowed: the session keeps its context
    }
    IPanelMgr* QueryPanelManager() override
    {
        return static_cast<IPanelMgr*>(QueryInterface(PMIID(IID_IPANELMGR)));
    }
    IPMUnknown* QueryMenuManager() override { return QueryInterface(PMIID(IID_ICONTEXTMENUMGR)); }
};

// Keeps no state: every call reads host-wide state again, with the document taken as the front one
// and the selection as the one the selection utilities call active.
class ActiveContext : public CPMUnknown<IActiveContext>
{
public:
    explicit ActiveContext(IPMUnknown* boss) : CPMUnknown<IActiveContext>(boss) {}

    IDocument* GetContextDocument() override { return DocumentUtils::GetFrontDocument(); }

    ISelectionManager* GetContextSelection() override
    {
        InterfacePtr<ISelectionUtils> utils(UtilsBoss::QueryUtils<ISelectionUtils>());
        // Without the utilities no query is made and null comes back; the same happens when no
        // selection is active.
        InterfacePtr<ISelectionManager> manager(utils ? utils->QueryActiveSelection() : nullptr);
        return manager.get(); // borrowed: the selection area keeps the active manager
    }
};

/// The view of the active context, which the session carries beside it: the headless host's one layout
/// view, which shows the front document. It is visible while a document is open and not hidden.
class ActiveView : public CPMUnknown<IControlView>
{
public:
    explicit ActiveView(IPMUnknown* boss) : CPMUnknown<IControlView>(boss) {}

    WidgetID GetWidgetID() const override { return fID; }
    void Enable(bool16) override { fEnabled = true; }
    void Disable(bool16) override { fEnabled = false; }
    // Enabled and visible both also need a front document, so after Show(kTrue) the view still
    // reports invisible while no document is open, and Disable wins over an open document.
    bool16 IsEnabled() const override { return fEnabled && DocumentUtils::GetFrontDocument(); }
    void Show(bool16 doShow) override { fShown = doShow != 0; }
    void Hide() override { fShown = false; }
    bool16 IsVisible() const override { return fShown && DocumentUtils::GetFrontDocument(); }
    IPMUnknown* GetParent() const override { return nullptr; }
    int32 GetGroup() const override { return 0; }
    void SetWidgetID(WidgetID id) override { fID = id; }
    void SetParent(IPMUnknown*) override {}
    void SetGroup(int32) override {}
    PMRect GetFrame() const override { return fFrame; }
    // The frame is stored even when no invalidation is asked for. Headless, invalidating only
    // bumps the counter that CountInvalidations reports.
    void SetFrame(const PMRect& frame, bool16 invalidate) override
    {
        fFrame = frame;
        if (invalidate)
            Invalidate();
    }
    void Invalidate() override { ++fInvalidations; }
    int32 CountInvalidations() const override { return fInvalidations; }

private:
    WidgetID fID = kLayoutViewWidgetID;
    PMRect fFrame;
    int32 fInvalidations = 0;
    bool fEnabled = true;
    bool fShown = true;
};

/// The states the host hands a component: its actions, each with a state and a title.
class ActionStateList : public IActionStateList
{
public:
    struct Entry
    {
        ActionID action;
        int16 state;
        PMString name;
    };

    std::vector<Entry> entries;

    int32 Length() const override { return static_cast<int32>(entries.size()); }
    ActionID GetNthAction(int32 n) const override { return Valid(n) ? entries[size_t(n)].action : ActionID(); }
    int16 GetNthActionState(int32 n) const override { return Valid(n) ? entries[size_t(n)].state : 0; }
    void SetNthActionState(int32 n, int16 state) override
    {
        if (Valid(n))
            entries[size_t(n)].state = state;
    }
    PMString GetNthActionName(int32 n) const override { return Valid(n) ? entries[size_t(n)].name : PMString(); }
    void SetNthActionName(int32 n, const PMString& name) override
    {
        if (Valid(n))
            entries[size_t(n)].name = name;
    }

private:
    // Guards every indexed accessor. Out-of-range reads give a default ActionID, state 0 or an
    // empty name, and out-of-range writes are ignored. With two entries, GetNthActionState(2)
    // answers 0 and SetNthActionState(-1, s) changes nothing.
    bool Valid(int32 n) const { return n >= 0 && n < Length(); }
};

// Keeps fStates with one State per action, fOrder with the order actions were first declared in,
// and fSeen with the plug-ins already read. IsEnabled, GetActionName and GetActionState do not
// gather: they read what the last update left, and answer false, empty or 0 for an unknown ID.
class ActionManager : public CPMUnknown<IActionManager>
{
public:
    explicit ActionManager(IPMUnknown* boss) : CPMUnknown<IActionManager>(boss) {}

    // The host key action sits first in fOrder but is left out here, though IsActionDeclared still
    // counts it.
    std::vector<ActionID> GetActions() override
    {
        Gather();
        std::vector<ActionID> declared;
        for (ActionID a : fOrder)
            if (a != kHostKeyActionID) // the host's own action is not a plug-in's
                declared.push_back(a);
        return declared;
    }
    bool16 IsActionDeclared(ActionID action) override
    {
        Gather();
        return fStates.count(action) != 0;
    }

    void UpdateActionStates(IActiveContext* context) override { UpdateActionStatesFor(context, nullptr); }

    void UpdateActionStatesFor(IActiveContext* context, IPMUnknown* widget) override
    {
        Gather();
        // Distinct components, in the order their first action appears: for actions A and C on
        // component X and B on Y, the loop runs X with [A, C] and then Y with [B].
        std::vector<ClassID> components;
        for (ActionID a : fOrder) {
            const ClassID c = fStates[a].component;
            if (std::find(components.begin(), components.end(), c) == components.end())
                components.push_back(c);
        }
        for (ClassID component : components) {
            // Each component gets a fresh list with only its own actions, each starting enabled
            // with its stored name. A component that leaves an entry alone therefore makes it
            // enabled, whatever the last update said.
            ActionStateList list;
            for (ActionID a : fOrder)
                if (fStates[a].component == component)
                    list.entries.push_back({a, IActionStateList::kEnabledAction, fStates[a].name});
            InterfacePtr<IActionComponent> object(
                static_cast<IActionComponent*>(CreateObject(component, PMIID(IID_IACTIONCOMPONENT))));
            // A component that cannot be created gets no say: all its actions become disabled and
            // unselected.
            if (object)
                object->UpdateActionStates(context, &list, GSysPoint(), widget);
            else
                for (auto& e : list.entries)
                    e.state = IActionStateList::kDisabled_Unselected;
            // The returned state and name replace the stored ones, so a component may retitle its
            // actions; enabled is just the enabled bit of that state.
            for (const auto& e : list.entries) {
                fStates[e.action].enabled = (e.state & IActionStateList::kEnabledAction) != 0;
                fStates[e.action].state = e.state;
                fStates[e.action].name = e.name;
            }
        }
    }

    bool16 IsEnabled(ActionID action) override
    {
        auto it = fStates.find(action);
        return it != fStates.end() && it->second.enabled;
    }
    PMString GetActionName(ActionID action) override
    {
        auto it = fStates.find(action);
        return it != fStates.end() ? it->second.name : PMString();
    }
    std::string GetMenuPath(ActionID action) override
    {
        Gather();
        auto it = fStates.find(action);
        return it != fStates.end() ? it->second.menu : std::string();
    }

    int16 GetActionState(ActionID action) override
    {
        auto it = fStates.find(action);
        return it != fStates.end() ? it->second.state : int16(0);
    }
    ClassID GetActionComponent(ActionID action) override
    {
        Gather();
        auto it = fStates.find(action);
        return it != fStates.end() ? it->second.component : ClassID();
    }

    bool16 PerformAction(IActiveContext* context, ActionID action) override
    {
        return PerformActionFor(context, action, nullptr);
    }

    // Order matters here. An undeclared action is refused before any component runs. Next, every
    // component's states are refreshed against this context and widget, and only an action left
    // enabled reaches DoAction. The answer is true once DoAction has been called, since DoAction
    // reports nothing back.
    bool16 PerformActionFor(IActiveContext* context, ActionID action, IPMUnknown* widget) override
    {
        if (!IsActionDeclared(action))
            return kFalse;
        UpdateActionStatesFor(context, widget);
        if (!IsEnabled(action))
            return kFalse;
        // The component is created again here rather than reusing the object from the update; if
        // it cannot be, the action fails.
        InterfacePtr<IActionComponent> object(
            static_cast<IActionComponent*>(CreateObject(fStates[action].component, PMIID(IID_IACTIONCOMPONENT))));
        if (!object)
            return kFalse;
        object->DoAction(context, action, GSysPoint(), widget);
        return kTrue;
    }

private:
    struct State
    {
        ClassID declared;  ///< the component its resources name
        ClassID component; ///< the one the action filters left
        PMString name;
        std::string menu;
        bool enabled = false;
        int16 state = 0;
    };

    /// Takes in the host's own actions and those of plug-ins loaded since the last look; then shows every
    /// action to the action filters, so that a filter loaded later sees the earlier actions too.
    void Gather()
    {
        bool added = false;
        // Only the first call seeds the host's key action, so it is always first in fOrder.
        if (fStates.empty()) {
            State key;
            key.declared = ClassID(kHostActionComponentBoss);
            key.name = PMString("Key Action", PMString::kDontTranslateDuringCall);
            fStates[kHostKeyActionID] = key;
            fOrder.push_back(kHostKeyActionID);
            added = true;
        }
        // Each loaded plug-in is read at most once. It is marked seen before its resources are
        // loaded, so a plug-in whose resources fail is never retried, yet it still counts as new
        // and makes the filters run again.
        for (const LoadedPlugIn& p : Host::LoadedPlugIns()) {
            if (std::find(fSeen.begin(), fSeen.end(), p.id) != fSeen.end())
                continue;
            fSeen.push_back(p.id);
            added = true;
            PluginUIResources resources;
            if (!UIResources::ForPlugIn(p.id, resources))
                continue;
            for (const ActionDescription& a : resources.actions) {
                // An ID already declared, by the host or an earlier plug-in, keeps its first
                // declaration; later duplicates are dropped.
                if (fStates.count(a.id))
                    continue;
                State s;
                s.declared = a.component;
                s.name = PMString::FromUTF8(a.title);
                s.name.Translate();
                s.menu = a.menu;
                fStates[a.id] = s;
                fOrder.push_back(a.id);
            }
        }
        // All actions are filtered again only when this call added something, so repeated calls
        // with nothing new skip the filters.
        if (added)
            Filter();
    }

    // Each action starts from its declared component and goes through every filter in
    // service-provider order, each filter seeing the component the previous one left. Providers
    // that cannot be created are skipped. Starting from declared means a rerun recomputes each
    // action rather than filtering an already filtered component again.
    void Filter()
    {
        std::vector<InterfacePtr<IActionFilter>> filters;
        for (ClassID provider : ObjectModel::Instance().ServiceProviders(ServiceID(kActionFilterService))) {
            InterfacePtr<IActionFilter> filter(
                static_cast<IActionFilter*>(CreateObject(provider, PMIID(IID_IACTIONFILTER))));
            if (filter)
                filters.push_back(std::move(filter));
        }
        for (ActionID a : fOrder) {
            State& s = fStates[a];
            ClassID component = s.declared;
            ActionID id = a;
            PMString name = s.name;
            int16 userDefined = 0;
            uint32 flags = 0;
            for (auto& filter : filters)
                filter->FilterAction(&component, &id, &name, PMString::FromUTF8(s.menu), &userDefined, &flags);
            s.component = component; // the action keeps its ID and title: only its component may move
        }
    }

    std::vector<PluginID> fSeen;
    std::vector<ActionID> fOrder;
    std::map<ActionID, State> fStates;
};

// Binds each implementation to its factory ID and adds all four to the session boss, so the
// session answers these interfaces once the start hook has run.
void RegisterApplication()
{
    using namespace HostFactories;
    Register<Application>(kApplicationImpl);
    Register<ActiveContext>(kActiveContextImpl);
    Register<ActiveView>(kActiveViewImpl);
    Register<ActionManager>(kActionManagerImpl);
    ObjectModel& om = ObjectModel::Instance();
    om.AddInterfaceToClass(ClassID(kSessionBoss), PMIID(IID_IAPPLICATION), ImplementationID(kApplicationImpl));
    om.AddInterfaceToClass(ClassID(kSessionBoss), PMIID(IID_IACTIVECONTEXT), ImplementationID(kActiveContextImpl));
    om.AddInterfaceToClass(ClassID(kSessionBoss), PMIID(IID_ICONTROLVIEW), ImplementationID(kActiveViewImpl));
    om.AddInterfaceToClass(ClassID(kSessionBoss), PMIID(IID_IACTIONMANAGER), ImplementationID(kActionManagerImpl));
}

const bool gHooked = HostStartHooks::Add(&RegisterApplication);

} // namespace

// Null when there is no session boss; otherwise the queried application, whose reference the
// caller holds, as Dialog.cpp does with an InterfacePtr.
IApplication* QuerySessionApplication()
{
    BossObject* session = Host::SessionBoss();
    return session ? static_cast<IApplication*>(session->QueryInterface(PMIID(IID_IAPPLICATION))) : nullptr;
}
