#pragma once
#include "IActionComponent.h"

#include <vector>

class IControlView;

/// Context menus (on the application's menu manager). A context menu is named; its entries are the
/// declared actions whose menu path is that name, in declaration order. Headless, a shown menu stays
/// open until an entry is chosen or the menu is dismissed, and every menu shown is recorded.
class IContextMenuMgr : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ICONTEXTMENUMGR);

    /// One entry of a shown menu, with the state its component gave it (0 disabled, 1 enabled, 3 enabled
    /// and ticked).
    struct Entry
    {
        ActionID action;
        PMString title;
        int16 state;
    };
    struct Shown
    {
        PMString name;
        GSysPoint where;
        IControlView* view; ///< the widget it was opened over (not kept alive; compare only)
        std::vector<Entry> entries;
    };

    /// Shows the context menu of a name at a screen point over a view: the states of its entries are
    /// updated for that widget first.
    virtual void HandleContextMenu(const PMString& name, GSysPoint where, GSysPoint anchor, int32 flags,
                                   IControlView* view, int32 reserved) = 0;
    /// Whether a menu or action of that ID is known.
    virtual bool16 QueryMenu(ActionID menuID) = 0;

    /// The menus shown since the host started or the record was cleared.
    virtual std::vector<Shown> GetShownMenus() const = 0;
    /// The user chooses an entry of the open menu: its action is carried out for the menu's widget when it
    /// is enabled; false when no menu is open or the entry is missing or disabled. The menu closes.
    virtual bool16 ChooseEntry(ActionID action) = 0;
    /// The user dismisses the open menu.
    virtual void Dismiss() = 0;
    virtual void ClearRecord() = 0;
};
