#pragma once
#include "IPMUnknown.h"
#include "UIIDs.h"

class IControlView;

/// A dialog window made from a plug-in's resources. Opening a modal dialog returns when it is closed:
/// while it is open the test or the runner drives it (see IDialogMgr::QueueModalScript).
class IDialog : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IDIALOG);

    enum DialogType { kMovableModal = 0, kModeless = 1 };

    virtual DialogType GetDialogType() const = 0;
    /// Opens the dialog: attaches the panel's observer, initialises the fields through the controller and,
    /// for a modal dialog, runs the next queued script and returns once the dialog is closed.
    virtual void Open() = 0;
    /// Closes the dialog (the panel's observer detaches).
    virtual void Close() = 0;
    virtual bool16 IsOpen() const = 0;
    /// The dialog's panel (borrowed).
    virtual IControlView* GetDialogPanel() const = 0;
    /// The user confirms (true) or cancels: confirming asks the controller to validate and, when no widget
    /// is in error, to apply, then closes; cancelling tells the controller and closes. False when the dialog
    /// stays open (a widget in error) or is not open.
    virtual bool16 Dismiss(bool16 confirm) = 0;
};
