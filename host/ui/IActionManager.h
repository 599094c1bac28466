#pragma once
#include "PMString.h"
#include "UIIDs.h"

#include <string>
#include <vector>

class IActiveContext;

/// The application's menu actions: those the loaded plug-ins declare in their resources, each with the
/// boss class of its component, its title and its menu path.
class IActionManager : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IACTIONMANAGER);

    /// The declared actions, in plug-in load order and declaration order.
    virtual std::vector<ActionID> GetActions() = 0;
    virtual bool16 IsActionDeclared(ActionID action) = 0;
    /// Asks every component for the states of its actions in the context (as before showing a menu).
    virtual void UpdateActionStates(IActiveContext* context) = 0;
    /// The state and title of an action after the last update (disabled and empty when undeclared).
    virtual bool16 IsEnabled(ActionID action) = 0;
    virtual PMString GetActionName(ActionID action) = 0;
    virtual std::string GetMenuPath(ActionID action) = 0;
    /// Updates the action's state and, when it is enabled, has its component carry it out; false when the
    /// action is undeclared or disabled.
    virtual bool16 PerformAction(IActiveContext* context, ActionID action) = 0;

    /// As UpdateActionStates, for the widget the user works in (such as the one a context menu opened over).
    virtual void UpdateActionStatesFor(IActiveContext* context, IPMUnknown* widget) = 0;
    /// The state of an action after the last update: 0 disabled, 1 enabled, 3 enabled and ticked.
    virtual int16 GetActionState(ActionID action) = 0;
    /// As PerformAction, for a widget.
    virtual bool16 PerformActionFor(IActiveContext* context, ActionID action, IPMUnknown* widget) = 0;
    /// The component class that carries an action out, after the action filters (0 when undeclared).
    virtual ClassID GetActionComponent(ActionID action) = 0;
};
