#pragma once
#include "CPMUnknown.h"
#include "IDialogController.h"
#include "ITriStateControlData.h"
#include "PMString.h"

class IPanelControlData;
class IStringListControlData;

/// Base of dialog controllers: reaches the widgets of the dialog's panel by ID (nested panels included).
/// Validation answers no widget in error and cancelling does nothing unless a subclass says otherwise.
class PUBLIC_DECL CDialogController : public CPMUnknown<IDialogController>
{
public:
    explicit CDialogController(IPMUnknown* boss);
    ~CDialogController() override;

    WidgetID ValidateDialogFields(IActiveContext* context) override;
    void CancelDialog() override;

protected:
    /// The text of a widget (empty when the widget or its text is missing).
    PMString GetTextControlData(const WidgetID& widgetId, IPanelControlData* panel = nullptr) const;
    /// Sets a widget's text; does nothing when the widget or its text is missing.
    void SetTextControlData(const WidgetID& widgetId, const PMString& text, IPanelControlData* panel = nullptr,
                            bool16 invalidate = kTrue, bool16 notifyOfChange = kFalse);
    /// The state of a button, radio button or check box (unselected when missing).
    ITriStateControlData::TriState GetTriStateControlData(const WidgetID& widgetId,
                                                          IPanelControlData* panel = nullptr) const;
    void SetTriStateControlData(const WidgetID& widgetId, ITriStateControlData::TriState state,
                                IPanelControlData* panel = nullptr, bool16 invalidate = kTrue,
                                bool16 notifyOfChange = kFalse);
    /// The entries of a list widget (one reference), or null.
    IStringListControlData* QueryListControlDataInterface(const WidgetID& widgetId) const;
    /// A widget's interface (one reference), or null.
    IPMUnknown* QueryWidgetInterface(const WidgetID& widgetId, PMIID iid, IPanelControlData* panel = nullptr) const;
};
