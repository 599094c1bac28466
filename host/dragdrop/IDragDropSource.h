#pragma once
#include "DragDropIDs.h"
#include "IFlavorData.h"

#include <vector>

class IDataExchangeHandler;

/// Where a drag starts: it makes the drag's data.
class IDragDropSource : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IDRAGDROPSOURCE);

    /// Whether there is anything to drag.
    virtual bool16 WillDrag() const = 0;
    /// A new handler filled with the dragged data (one reference), and per dragged object the flavors it
    /// offers; null when there is nothing to drag.
    virtual IDataExchangeHandler* MakeDragData(std::vector<std::vector<PMFlavor>>& flavors) const = 0;
};
