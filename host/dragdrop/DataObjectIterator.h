#pragma once
#include "DragDropTypes.h"

#include <vector>

/// The flavors each dragged object offers, in the order the drag's source gave them.
class PUBLIC_DECL DataObjectIterator
{
public:
    /// One list of flavors per dragged object.
    explicit DataObjectIterator(std::vector<std::vector<PMFlavor>> objects = {});

    int32 CountObjects() const { return static_cast<int32>(fObjects.size()); }
    /// Whether every dragged object offers the flavor (and at least one object is dragged).
    DragDrop::DataExchangeResponse FlavorExistsWithPriorityInAllObjects(PMFlavor flavor) const;
    /// Whether one dragged object offers it.
    bool16 FlavorExistsInAnyObject(PMFlavor flavor) const;

private:
    std::vector<std::vector<PMFlavor>> fObjects;
};
