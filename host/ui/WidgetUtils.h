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
/// Attaches (AutoAttach) the observer of a widget and then those of its nested widgets, depth first; or
/// detaches them, nested widgets first. A widget's nested widgets are read after its own observer ran.
PUBLIC_DECL void AttachObservers(IControlView* widget, bool16 attach);
/// Whether the widget lies in a dialog that is open.
PUBLIC_DECL bool16 IsInOpenWindow(const IPMUnknown* widget);

} // namespace WidgetUtils
