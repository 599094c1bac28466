#pragma once
#include "K2Vector.h"
#include "UIIDs.h"

/// The selected rows of a list widget, in the order they were selected. Rows are the widgets of the
/// list's IPanelControlData.
class IListSelection : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ILISTSELECTION);

    /// Appends the indices of the selected rows.
    virtual void GetSelected(K2Vector<int32>& rows) const = 0;
    /// Selects rows (indices out of range are passed over), replacing the selection; an empty list
    /// selects nothing.
    virtual void Select(const K2Vector<int32>& rows) = 0;
};
