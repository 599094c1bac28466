#pragma once
#include "CPMUnknown.h"
#include "IActionComponent.h"

/// Base of action components: leaves every state as it is and carries out nothing.
class PUBLIC_DECL CActionComponent : public CPMUnknown<IActionComponent>
{
public:
    explicit CActionComponent(IPMUnknown* boss);
    ~CActionComponent() override;

    void UpdateActionStates(IActiveContext* context, IActionStateList* list, GSysPoint mousePoint,
                            IPMUnknown* widget) override;
    void DoAction(IActiveContext* context, ActionID actionID, GSysPoint mousePoint, IPMUnknown* widget) override;
};
