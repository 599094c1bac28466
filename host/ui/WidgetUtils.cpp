#include "WidgetUtils.h"

#include "IControlView.h"
#include "IDialog.h"
#include "IObserver.h"
#include "IPanelControlData.h"
#include "ISubject.h"
#include "InterfacePtr.h"

#include <vector>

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

void AttachObservers(IControlView* widget, bool16 attach)
{
    if (!widget)
        return;
    InterfacePtr<IControlView> keep(widget, PMIID(IID_ICONTROLVIEW)); // an observer may drop the widget
    InterfacePtr<IObserver> observer(widget, PMIID(IID_IOBSERVER));
    if (observer && attach)
        observer->AutoAttach();
    InterfacePtr<IPanelControlData> panel(widget, PMIID(IID_IPANELCONTROLDATA));
    if (panel) {
        // Hold the nested widgets: observers may take rows out of their panels while the walk goes on.
        std::vector<InterfacePtr<IControlView>> nested;
        for (int32 i = 0; i < panel->Length(); ++i)
            nested.emplace_back(panel->GetWidget(i), PMIID(IID_ICONTROLVIEW));
        for (auto& w : nested)
            if (w->GetParent()) // still in a panel
                AttachObservers(w.get(), attach);
    }
    if (observer && !attach)
        observer->AutoDetach();
}

bool16 IsInOpenWindow(const IPMUnknown* widget)
{
    InterfacePtr<IDialog> dialog(static_cast<IDialog*>(QueryParentFor(widget, PMIID(IID_IDIALOG))));
    return dialog && dialog->IsOpen();
}

} // namespace WidgetUtils
