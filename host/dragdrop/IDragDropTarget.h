#pragma once
#include "DragDropIDs.h"

class IDragDropSource;
class IDragDropTargetFlavorHelper;

/// Where a drag may be dropped: the flavor helpers that decide, in the order they are asked.
class IDragDropTarget : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IDRAGDROPTARGET);

    virtual int32 CountFlavorHelpers() const = 0;
    /// A helper (one reference), or null out of range.
    virtual IDragDropTargetFlavorHelper* QueryNthFlavorHelper(int32 index) const = 0;
    /// True when the drag comes from this target itself (a panel's items dragged onto the same panel).
    virtual bool16 IsSourceOfDrag(const IDragDropSource* source) const = 0;
};
