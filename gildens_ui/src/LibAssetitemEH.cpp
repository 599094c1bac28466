/*
 * When a library item row gets a right-button press, opens the package context menu at the mouse's
 * global position and passes the row's control view along.
 */
#include "CEventHandler.h"
#include "IApplication.h"
#include "IContextMenuMgr.h"
#include "IControlView.h"
#include "IEvent.h"
#include "GildensUIID.h"
#include "ImplementationFactory.h"
#include "InterfacePtr.h"

/// The event handler of a library panel's item rows: the right button opens the package context menu.
class LibAssetitemEH : public CEventHandler
{
public:
    explicit LibAssetitemEH(IPMUnknown* boss) : CEventHandler(boss) {}
    ~LibAssetitemEH() override = default;

    bool16 RButtonDn(IEvent* e) override
    {
        InterfacePtr<IApplication> app(QuerySessionApplication());
        InterfacePtr<IPMUnknown> menus(app ? app->QueryMenuManager() : nullptr);
        InterfacePtr<IContextMenuMgr> contextMenus(menus, PMIID(IID_ICONTEXTMENUMGR));
        // Without the application, its menu manager, the context-menu interface or the event, no
        // menu opens; both paths return kFalse.
        if (!contextMenus || !e)
            return kFalse;
        const GSysPoint where = e->GlobalWhere();
        InterfacePtr<IControlView> view(this, PMIID(IID_ICONTROLVIEW));
        // The same global point goes into both position arguments.
        contextMenus->HandleContextMenu(PMString("0x49640RtMenuLibrary", PMString::kDontTranslateDuringCall), where,
                                        where, 0, view.get(), 0);
        return kFalse;
    }
};

CREATE_PMINTERFACE(LibAssetitemEH, kLibAssetitemEHImpl);
