#pragma once
#include "IPMUnknown.h"
#include "UIIDs.h"

class IActiveContext;
class IPanelMgr;

/// The application of the session (on the session's boss, which also carries the application's dialog
/// manager and action manager).
class IApplication : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IAPPLICATION);

    /// The active context (borrowed).
    virtual IActiveContext* GetActiveContext() = 0;
    /// The panel manager (one reference), or null.
    virtual IPanelMgr* QueryPanelManager() = 0;
    /// The menu manager (one reference), or null: it carries the context menus (IContextMenuMgr) and the
    /// pressed key (IKeyEventInfo).
    virtual IPMUnknown* QueryMenuManager() = 0;
};

/// The application of the running session (one reference), or null while no host runs.
PUBLIC_DECL IApplication* QuerySessionApplication();
