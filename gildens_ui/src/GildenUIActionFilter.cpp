#include "CPMUnknown.h"
#include "IActionFilter.h"
#include "ImplementationFactory.h"
#include "GildensUIID.h"

/// Moves the host's key action to the plug-in's action component, which applies package shortcuts and
/// hands every other key back.
class GildenUIActionFilter : public CPMUnknown<IActionFilter>
{
public:
    explicit GildenUIActionFilter(IPMUnknown* boss) : CPMUnknown<IActionFilter>(boss) {}
    ~GildenUIActionFilter() override = default;

    void FilterAction(ClassID* component, ActionID* action, PMString* name, PMString, int16* userDefined,
                      uint32* flags) override
    {
        if (!component || !action || !name || !flags)
            return;
        if (*component == ClassID(kHostActionComponentBoss) && *action == kHostKeyActionID &&
            (!userDefined || *userDefined == 0))
            *component = ClassID(kGildenUIActionComponentBoss);
    }
};

CREATE_PMINTERFACE(GildenUIActionFilter, kGildenUIActionFilterImpl);
