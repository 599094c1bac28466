/*
 * Default dialog controller with widget helpers. Each helper finds a widget by ID in the given
 * panel, or in the controller's own panel when none is given, searching nested panels. It then
 * queries that widget for one data interface. Validation reports no field in error and cancelling
 * does nothing.
 */
#include "CDialogController.h"

#include "IControlView.h"
#include "IPanelControlData.h"
#include "IStringListControlData.h"
#include "ITextControlData.h"
#include "InterfacePtr.h"

namespace {
/// Dialog panels nest only a few levels; the bound only stops a runaway search.
constexpr int32 kSearchDepth = 9999;
} // namespace

CDialogController::CDialogController(IPMUnknown* boss) : CPMUnknown<IDialogController>(boss) {}

CDialogController::~CDialogController() = default;

// kDefaultWidgetId means no field is in error, so Dialog::Dismiss goes on to apply the fields and
// close.
WidgetID CDialogController::ValidateDialogFields(IActiveContext*)
{
    return kDefaultWidgetId;
}

void CDialogController::CancelDialog() {}

IPMUnknown* CDialogController::QueryWidgetInterface(const WidgetID& widgetId, PMIID iid,
                                                    IPanelControlData* panel) const
{
    // The own panel reference lives only for the search and is released on return; the widget's
    // queried interface goes to the caller, who must release it.
    InterfacePtr<IPanelControlData> own;
    if (!panel) {
        own.reset(static_cast<IPanelControlData*>(QueryInterface(PMIID(IID_IPANELCONTROLDATA))));
        panel = own.get();
    }
    // A null panel, or a widget not found within kSearchDepth levels, gives null.
    IControlView* widget = panel ? panel->FindWidget(widgetId, kSearchDepth) : nullptr;
    return widget ? widget->QueryInterface(iid) : nullptr;
}

PMString CDialogController::GetTextControlData(const WidgetID& widgetId, IPanelControlData* panel) const
{
    InterfacePtr<ITextControlData> text(
        static_cast<ITextControlData*>(QueryWidgetInterface(widgetId, PMIID(IID_ITEXTCONTROLDATA), panel)));
    return text ? text->GetString() : PMString();
}

void CDialogController::SetTextControlData(const WidgetID& widgetId, const PMString& text, IPanelControlData* panel,
                                           bool16 invalidate, bool16 notifyOfChange)
{
    InterfacePtr<ITextControlData> data(
        static_cast<ITextControlData*>(QueryWidgetInterface(widgetId, PMIID(IID_ITEXTCONTROLDATA), panel)));
    if (data)
        data->SetString(text, invalidate, notifyOfChange);
}

ITriStateControlData::TriState CDialogController::GetTriStateControlData(const WidgetID& widgetId,
                                                                         IPanelControlData* panel) const
{
    InterfacePtr<ITriStateControlData> state(static_cast<ITriStateControlData*>(
        QueryWidgetInterface(widgetId, PMIID(IID_ITRISTATECONTROLDATA), panel)));
    return state ? state->GetState() : ITriStateControlData::kUnselected;
}

void CDialogController::SetTriStateControlData(const WidgetID& widgetId, ITriStateControlData::TriState state,
                                               IPanelControlData* panel, bool16 invalidate, bool16 notifyOfChange)
{
    InterfacePtr<ITriStateControlData> data(static_cast<ITriStateControlData*>(
        QueryWidgetInterface(widgetId, PMIID(IID_ITRISTATECONTROLDATA), panel)));
    if (data)
        data->SetState(state, invalidate, notifyOfChange);
}

// Always searches the controller's own panel, since no panel can be passed here.
IStringListControlData* CDialogController::QueryListControlDataInterface(const WidgetID& widgetId) const
{
    return static_cast<IStringListControlData*>(QueryWidgetInterface(widgetId, PMIID(IID_ISTRINGLISTCONTROLDATA)));
}
