#pragma once
#include "IPMUnknown.h"
#include "UIIDs.h"

class IControlView;

/// Helpers of the widget tree.
namespace WidgetUtils {

/// The nearest holder of a widget, going up from its own holder, that carries the interface (one
/// reference), or null.
PUBLIC_DECL IPMUnknown* QueryParentFor(const IPMUnknown* widget, PMIID iid);
/// Broadcasts a change on the subject of a widget (nothing when it has none).
PUBLIC_DECL void Notify(const IPMUnknown* widget, ClassID change, PMIID protocol);

} // namespace WidgetUtils
