#pragma once
#include "IControlView.h"

/// The widgets a panel holds, in order. The panel keeps one reference of each.
class IPanelControlData : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IPANELCONTROLDATA);

    virtual int32 Length() const = 0;
    /// The widget at an index (borrowed), null outside the list.
    virtual IControlView* GetWidget(int32 index) const = 0;
    /// The first widget with the ID, looking into nested panels down to the given depth (0: this panel
    /// only); borrowed, null when none.
    virtual IControlView* FindWidget(WidgetID id, int32 depth = 0) const = 0;
    /// Appends a widget (or inserts it before an index) and makes this panel's boss its holder.
    virtual void AddWidget(IControlView* widget, int32 at = -1) = 0;
    /// Takes a widget out of the panel (its holder is cleared and the panel's reference released).
    virtual void RemoveWidget(int32 index) = 0;
    /// The index of a widget of this panel, -1 when it is not here.
    virtual int32 GetIndex(const IControlView* widget) const = 0;
};
