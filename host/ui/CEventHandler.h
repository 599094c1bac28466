#pragma once
#include "CPMUnknown.h"
#include "IActionComponent.h"
#include "IEventHandler.h"

/// Base of event handlers: lets the key focus go and handles no event.
class PUBLIC_DECL CEventHandler : public CPMUnknown<IEventHandler>
{
public:
    explicit CEventHandler(IPMUnknown* boss);
    ~CEventHandler() override;

    bool16 WillGiveUpKeyFocus() override;
    void LostKeyFocus() override;
    void GotKeyFocus() override;
    bool16 RButtonDn(IEvent* e) override;
};

/// Handing user events to widgets, as the headless host's pointer does.
namespace EventUtils {
/// Presses the right mouse button over a widget at a screen point: its event handler (or, without one, that
/// of the nearest enclosing widget with one) is asked; true when it handled the event.
PUBLIC_DECL bool16 RightClick(IPMUnknown* widget, GSysPoint where);
} // namespace EventUtils
