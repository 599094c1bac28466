/*
 * Base dialog observer that listens to the OK and Cancel buttons' tri-state data. When either
 * button is pressed it dismisses the enclosing dialog: OK confirms and Cancel cancels. Helpers
 * attach or detach the observer, under its own observer IID, on any widget of a panel.
 */
#include "CDialogObserver.h"

#include "IControlView.h"
#include "IDialog.h"
#include "IPanelControlData.h"
#include "ISubject.h"
#include "InterfacePtr.h"
#include "WidgetUtils.h"

CDialogObserver::CDialogObserver(IPMUnknown* boss, PMIID observerIID) : CObserver(boss, observerIID) {}

CDialogObserver::~CDialogObserver() = default;

void CDialogObserver::AutoAttach()
{
    AttachToWidget(kOKButtonWidgetID, PMIID(IID_ITRISTATECONTROLDATA));
    AttachToWidget(kCancelButton_WidgetID, PMIID(IID_ITRISTATECONTROLDATA));
}

void CDialogObserver::AutoDetach()
{
    // Detaching runs in the reverse order of attaching.
    DetachFromWidget(kCancelButton_WidgetID, PMIID(IID_ITRISTATECONTROLDATA));
    DetachFromWidget(kOKButtonWidgetID, PMIID(IID_ITRISTATECONTROLDATA));
}

void CDialogObserver::Update(const ClassID& theChange, ISubject* theSubject, const PMIID& protocol, void*)
{
    // Only a button turning on matters; turning off and other protocols are ignored.
    if (protocol != PMIID(IID_ITRISTATECONTROLDATA) || theChange != ClassID(kTrueStateMessage))
        return;
    const WidgetID pressed = WidgetOf(theSubject);
    if (pressed != kOKButtonWidgetID && pressed != kCancelButton_WidgetID)
        return;
    // The dialog is looked up from this observer through its parents; a confirming Dismiss may be
    // refused by validation, which leaves the dialog open.
    InterfacePtr<IDialog> dialog(static_cast<IDialog*>(WidgetUtils::QueryParentFor(this, PMIID(IID_IDIALOG))));
    if (dialog)
        dialog->Dismiss(pressed == kOKButtonWidgetID);
}

void CDialogObserver::AttachToWidget(const WidgetID& widgetId, PMIID protocol, IPanelControlData* panel)
{
    InterfacePtr<IPanelControlData> own(this, PMIID(IID_IPANELCONTROLDATA));
    if (!panel)
        panel = own.get();
    // A missing widget, or one without a subject, is skipped silently.
    IControlView* widget = panel ? panel->FindWidget(widgetId, 9999) : nullptr;
    InterfacePtr<ISubject> subject(widget, PMIID(IID_ISUBJECT));
    if (subject)
        subject->AttachObserver(this, protocol, GetObserverIID());
}

void CDialogObserver::DetachFromWidget(const WidgetID& widgetId, PMIID protocol, IPanelControlData* panel)
{
    InterfacePtr<IPanelControlData> own(this, PMIID(IID_IPANELCONTROLDATA));
    if (!panel)
        panel = own.get();
    IControlView* widget = panel ? panel->FindWidget(widgetId, 9999) : nullptr;
    InterfacePtr<ISubject> subject(widget, PMIID(IID_ISUBJECT));
    if (subject)
        subject->DetachObserver(this, protocol, GetObserverIID());
}

WidgetID CDialogObserver::WidgetOf(const ISubject* subject)
{
    InterfacePtr<IControlView> view(subject, PMIID(IID_ICONTROLVIEW));
    return view ? view->GetWidgetID() : kInvalidWidgetID;
}
