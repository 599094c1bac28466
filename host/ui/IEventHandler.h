#pragma once
#include "IPMUnknown.h"
#include "UIIDs.h"

class IEvent;

/// The handler of a widget's user events. The host asks it before the widget loses the key focus and
/// tells it after.
class IEventHandler : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IEVENTHANDLER);

    /// The widget is about to give up the key focus; false keeps it.
    virtual bool16 WillGiveUpKeyFocus() = 0;
    /// The widget has lost the key focus.
    virtual void LostKeyFocus() = 0;
    /// The widget has got the key focus.
    virtual void GotKeyFocus() = 0;
    /// The right mouse button was pressed over the widget; true when the event was handled.
    virtual bool16 RButtonDn(IEvent* e) = 0;
};
