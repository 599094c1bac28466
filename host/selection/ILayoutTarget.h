#pragma once
#include "IPMUnknown.h"
#include "SelectionIDs.h"
#include "UIDList.h"

/// The selected page items (on the layout-selection boss).
class ILayoutTarget : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ILAYOUTTARGET);

    /// Which selected items GetItemList gives.
    enum Filter : int32 {
        /// Every selected item that still exists.
        kAllItems = 0,
        /// Leaves out items that lie inside another selected item (members of a selected group).
        kTopmostItems = 1,
    };
    /// The order of the list.
    enum Order : int32 {
        /// The order in which the items were selected.
        kSelectionOrder = 0,
        /// Back to front in the document's page-item tree (a group before its members).
        kStackingOrder = 1,
    };

    /// The selected items on their database (an empty list when nothing is selected). Items deleted since
    /// they were selected are left out.
    virtual UIDList GetItemList(int32 filter = kAllItems, int32 order = kSelectionOrder) const = 0;

    /// Host use (the selection manager): the items the selection names; an empty list ends it.
    virtual void SetItemList(const UIDList& items) = 0;
};
