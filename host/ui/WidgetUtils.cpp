#include "WidgetUtils.h"

#include "IControlView.h"
#include "ISubject.h"
#include "InterfacePtr.h"

namespace WidgetUtils {

IPMUnknown* QueryParentFor(const IPMUnknown* widget, PMIID iid)
{
    InterfacePtr<IControlView> view(widget, PMIID(IID_ICONTROLVIEW));
    IPMUnknown* holder = view ? view->GetParent() : nullptr;
    // A widget tree is shallow; the bound only guards against a holder cycle.
    for (int32 depth = 0; holder && depth < 10000; ++depth) {
        if (IPMUnknown* face = holder->QueryInterface(iid))
            return face;
        InterfacePtr<IControlView> up(holder, PMIID(IID_ICONTROLVIEW));
        holder = up ? up->GetParent() : nullptr;
    }
    return nullptr;
}

void Notify(const IPMUnknown* widget, ClassID change, PMIID protocol)
{
    InterfacePtr<ISubject> subject(widget, PMIID(IID_ISUBJECT));
    if (subject)
        subject->ModelChange(change, protocol);
}

} // namespace WidgetUtils
