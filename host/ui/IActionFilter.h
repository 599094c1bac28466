#pragma once
#include "PMString.h"
#include "UIIDs.h"

/// An action filter (on a provider of kActionFilterService): the host shows it every action it registers,
/// its own and the plug-ins', before the action is used; the filter may change the component class that
/// carries the action out.
class IActionFilter : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IACTIONFILTER);

    /// component, action and name are the action's; area is its menu path; userDefined (may be null) is
    /// non-zero for an action the user made (a script's); flags are the host's.
    virtual void FilterAction(ClassID* component, ActionID* action, PMString* name, PMString area,
                              int16* userDefined, uint32* flags) = 0;
};
