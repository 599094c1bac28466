#pragma once
#include "IPMUnknown.h"
#include "UIIDs.h"

/// The widgets that enclose a widget (on every widget).
class IWidgetParent : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IWIDGETPARENT);

    /// The interface of the nearest enclosing widget that carries it, going up from the widget's holder
    /// (the widget itself is not asked); one reference, or null.
    virtual IPMUnknown* QueryParentFor(PMIID iid) const = 0;
    /// The widget's holder (borrowed), null for a widget outside any panel.
    virtual IPMUnknown* GetParent() const = 0;
};
