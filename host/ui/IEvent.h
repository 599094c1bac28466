#pragma once
#include "IActionComponent.h"

/// A user event as the host hands it to an event handler: a mouse button or a key, with the screen
/// position of the pointer.
class PUBLIC_DECL IEvent
{
public:
    enum EventType { kLButtonDn, kRButtonDn, kKeyDown };

    virtual EventType GetType() const = 0;
    /// Where the pointer was on the screen.
    virtual GSysPoint GlobalWhere() const = 0;

protected:
    ~IEvent() = default;
};
