#pragma once
#include "PMString.h"
#include "UIIDs.h"

class IControlView;

/// A window of the user interface (a dialog's window); its key focus lies in IWindowFocus.
class IWindow : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IWINDOW);

    virtual PMString GetTitle() const = 0;
    virtual void SetTitle(const PMString& title) = 0;
};

/// The widget of a window that has the key focus. Moving the focus asks the widget that has it through
/// its event handler first, and tells both widgets after.
class IWindowFocus : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IWINDOWFOCUS);

    /// Gives the key focus to a widget (null: none); false when the widget that has it keeps it or the new
    /// one is disabled.
    virtual bool16 SetKeyFocus(IControlView* widget) = 0;
    /// The widget with the key focus (borrowed), or null.
    virtual IControlView* GetKeyFocus() const = 0;
};
