#pragma once
#include "CPMUnknown.h"
#include "IEventHandler.h"

/// The event handler of edit boxes: lets the focus go and keeps nothing.
class PUBLIC_DECL DVEditBoxEventHandler : public CPMUnknown<IEventHandler>
{
public:
    explicit DVEditBoxEventHandler(IPMUnknown* boss);
    ~DVEditBoxEventHandler() override;

    bool16 WillGiveUpKeyFocus() override;
    void LostKeyFocus() override;
    void GotKeyFocus() override;
    bool16 RButtonDn(IEvent* e) override;
};
