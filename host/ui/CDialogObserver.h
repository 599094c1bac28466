#pragma once
#include "CObserver.h"
#include "UIIDs.h"

class IControlView;
class IPanelControlData;

/// Base of dialog observers (bound on the dialog's panel under IID_IOBSERVER): follows the dialog's OK and
/// Cancel buttons and dismisses the dialog when one is pressed. Subclasses call the base's AutoAttach,
/// AutoDetach and Update.
class PUBLIC_DECL CDialogObserver : public CObserver
{
public:
    explicit CDialogObserver(IPMUnknown* boss, PMIID observerIID = PMIID(IID_IOBSERVER));
    ~CDialogObserver() override;

    void AutoAttach() override;
    void AutoDetach() override;
    void Update(const ClassID& theChange, ISubject* theSubject, const PMIID& protocol, void* changedBy) override;

protected:
    /// Attaches to, or detaches from, a widget of the panel for a protocol; nothing when it is missing.
    void AttachToWidget(const WidgetID& widgetId, PMIID protocol, IPanelControlData* panel = nullptr);
    void DetachFromWidget(const WidgetID& widgetId, PMIID protocol, IPanelControlData* panel = nullptr);
    /// The widget ID of a subject's widget (kInvalidWidgetID when it is no widget).
    static WidgetID WidgetOf(const ISubject* subject);
};
