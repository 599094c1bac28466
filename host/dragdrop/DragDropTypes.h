#pragma once
#include "DragDropIDs.h"
#include "IFlavorData.h"
#include "PMTypes.h"

namespace DragDrop {

/// What the dragged data offers of one flavor (the iterator's answer; ten bytes).
struct DataExchangeResponse
{
    /// Non-zero when every dragged object offers the flavor.
    int16 fCanDo = 0;
    PMFlavor fFlavor = 0;
    /// The number of dragged objects that offer it.
    int16 fObjectCount = 0;
    int16 fPriority = 0;
    int16 fReserved = 0;
};

/// A drop target's answer to a drag: whether it takes the drop.
struct TargetResponse
{
    DataExchangeResponse fExchange;
    /// Non-zero when the target takes the drop.
    int16 fAccept = 0;
    int16 fFeedback = 0;

    bool IsAccepted() const { return fExchange.fCanDo != 0 && fAccept != 0; }
};

/// The kind of a drop, handed to a helper's drop processing.
enum DropType : int32 { kMoveDrop = 0, kCopyDrop = 1 };

} // namespace DragDrop

/// The response of a target that does not take the drop.
extern PUBLIC_DECL const DragDrop::TargetResponse kWontAcceptTargetResponse;
