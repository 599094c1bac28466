/*
 * Gives every page item an IScript whose object type is chosen from the item's boss class, and
 * registers that implementation when the host starts.
 */
#include "PageItemScript.h"

#include "BossObject.h"
#include "CPMUnknown.h"
#include "HostFactories.h"
#include "HostStartHooks.h"
#include "IScript.h"
#include "PageItemIDs.h"

namespace {

/// A page item as a script object; its type follows the item's class.
class PageItemScript : public CPMUnknown<IScript>
{
public:
    explicit PageItemScript(IPMUnknown* boss) : CPMUnknown<IScript>(boss) {}

    ScriptID GetObjectType() const override
    {
        const BossObject* boss = BossObject::FromInterface(this);
        // An interface with no boss behind it maps to class 0 and so takes the default. Frames and
        // unlisted classes report as splines, and both image and vector graphic items report as
        // images.
        switch (boss ? boss->GetClass().Get() : 0) {
        case kGroupItemBoss:
            return kGroupObjectScriptElement;
        case kMultiColumnItemBoss:
            return kTextFrameObjectScriptElement;
        case kImageItemBoss:
        case kVectorGraphicItemBoss:
            return kImageObjectScriptElement;
        default:
            return kSplineObjectScriptElement;
        }
    }
};

void RegisterPageItemScript()
{
    HostFactories::Register<PageItemScript>(kPageItemScriptImpl);
}

const bool gHooked = HostStartHooks::Add(&RegisterPageItemScript);

} // namespace
