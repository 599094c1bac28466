#pragma once
#include "IPMUnknown.h"
#include "UIIDs.h"

class IControlView;
class IDataBase;

/// The application's panels. Headless, the panels are the object-library panels: every open library has
/// one (opened when the library opens, closed when it closes), with widget IDs from
/// kFirstLibraryPanelWidgetID up, in opening order. Each panel lies in a window of its own: the window's
/// view holds a frame panel that holds the library panel. Panels are objects of the manager's database.
class IPanelMgr : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IPANELMGR);

    /// Whether a panel of that widget ID is open.
    virtual bool16 IsPanelWithWidgetIDOpen(WidgetID id) = 0;
    /// The panel's view (borrowed), or null.
    virtual IControlView* GetPanelFromWidgetID(WidgetID id) = 0;
    /// The database of the panels.
    virtual IDataBase* GetDataBase() = 0;
    /// The 64-bit reference of the window that holds a panel (0 when none).
    virtual uint64 GetWindowRef(WidgetID id) = 0;
    /// The view of a window (borrowed), or null.
    virtual IControlView* GetWindowView(uint64 windowRef) = 0;
};
