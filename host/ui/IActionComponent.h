#pragma once
#include "PMString.h"
#include "UIIDs.h"

#include <vector>

class IActiveContext;

/// The actions of one component with their states, as the host asks the component to update them.
class PUBLIC_DECL IActionStateList
{
public:
    enum : int16 { kDisabled_Unselected = 0, kEnabledAction = 1 };

    virtual int32 Length() const = 0;
    virtual ActionID GetNthAction(int32 n) const = 0;
    virtual int16 GetNthActionState(int32 n) const = 0;
    virtual void SetNthActionState(int32 n, int16 state) = 0;
    virtual PMString GetNthActionName(int32 n) const = 0;
    virtual void SetNthActionName(int32 n, const PMString& name) = 0;

protected:
    ~IActionStateList() = default;
};

/// A point on the screen (not used headless).
struct GSysPoint
{
    int32 x = 0;
    int32 y = 0;
};

/// A plug-in's component that decides the states of its menu actions and carries them out.
class IActionComponent : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IACTIONCOMPONENT);

    virtual void UpdateActionStates(IActiveContext* context, IActionStateList* list, GSysPoint mousePoint,
                                    IPMUnknown* widget) = 0;
    virtual void DoAction(IActiveContext* context, ActionID actionID, GSysPoint mousePoint,
                          IPMUnknown* widget) = 0;
};
