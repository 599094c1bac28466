/*
 * Edit-box event handler: always lets key focus go, ignores gaining or losing it, and leaves right
 * clicks unhandled.
 */
#include "DVEditBoxEventHandler.h"

DVEditBoxEventHandler::DVEditBoxEventHandler(IPMUnknown* boss) : CPMUnknown<IEventHandler>(boss) {}

DVEditBoxEventHandler::~DVEditBoxEventHandler() = default;

bool16 DVEditBoxEventHandler::WillGiveUpKeyFocus()
{
    return kTrue;
}

void DVEditBoxEventHandler::LostKeyFocus() {}

void DVEditBoxEventHandler::GotKeyFocus() {}

bool16 DVEditBoxEventHandler::RButtonDn(IEvent*)
{
    return kFalse;
}
