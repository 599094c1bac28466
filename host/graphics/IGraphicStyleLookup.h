#pragma once
#include "GraphicIDs.h"
#include "GraphicValue.h"
#include "IPMUnknown.h"

/// The look-ups that complete an item's graphic values from its database: what a referenced swatch is.
class IGraphicStyleLookup : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IGRAPHICSTYLELOOKUP);

    /// The class of a swatch of the item's database (kInvalidClass when the UID names no swatch).
    virtual ClassID GetRenderingClass(UID swatch) const = 0;
    /// Completes a value read from the item's style: a swatch reference gets its class. False when the
    /// reference names no swatch.
    virtual bool16 CompleteValue(GraphicValue& value) const = 0;
};
