#pragma once
#include "IPMUnknown.h"
#include "UIIDs.h"

class IActiveContext;

/// The controller of a dialog, on the dialog's panel: fills the widgets when the dialog opens, checks
/// them when the user confirms, takes their values after a successful check, and is told of a cancel.
class IDialogController : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IDIALOGCONTROLLER);

    virtual void InitializeDialogFields(IActiveContext* context) = 0;
    /// The widget in error (the dialog stays open and the focus goes there), or kDefaultWidgetId.
    virtual WidgetID ValidateDialogFields(IActiveContext* context) = 0;
    virtual void ApplyDialogFields(IActiveContext* context, const WidgetID& widgetId) = 0;
    virtual void CancelDialog() = 0;
};
