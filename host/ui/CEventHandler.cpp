/*
 * Default event handler plus a right-click helper. The handler gives up focus when asked and
 * handles nothing. RightClick builds a stack-held mouse event and offers it to the widget's
 * handler, or else to one found through its parents.
 */
#include "CEventHandler.h"

#include "IEvent.h"
#include "InterfacePtr.h"
#include "WidgetUtils.h"

CEventHandler::CEventHandler(IPMUnknown* boss) : CPMUnknown<IEventHandler>(boss) {}
CEventHandler::~CEventHandler() = default;

bool16 CEventHandler::WillGiveUpKeyFocus()
{
    return kTrue;
}
void CEventHandler::LostKeyFocus() {}
void CEventHandler::GotKeyFocus() {}
bool16 CEventHandler::RButtonDn(IEvent*)
{
    return kFalse;
}

namespace {

// Carries only the event type and screen point, and lives for just the one RightClick call.
class MouseEvent final : public IEvent
{
public:
    MouseEvent(EventType type, GSysPoint where) : fType(type), fWhere(where) {}
    EventType GetType() const override { return fType; }
    GSysPoint GlobalWhere() const override { return fWhere; }

private:
    EventType fType;
    GSysPoint fWhere;
};

} // namespace

namespace EventUtils {

bool16 RightClick(IPMUnknown* widget, GSysPoint where)
{
    // A null widget, or no handler on it or its parents, counts as unhandled.
    if (!widget)
        return kFalse;
    InterfacePtr<IEventHandler> handler(widget, PMIID(IID_IEVENTHANDLER));
    if (!handler)
        handler.reset(static_cast<IEventHandler*>(WidgetUtils::QueryParentFor(widget, PMIID(IID_IEVENTHANDLER))));
    MouseEvent event(IEvent::kRButtonDn, where);
    return handler ? handler->RButtonDn(&event) : bool16(kFalse);
}

} // namespace EventUtils
