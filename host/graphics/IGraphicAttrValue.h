#pragma once
#include "GraphicIDs.h"
#include "GraphicValue.h"
#include "IPMUnknown.h"

/// The value of a graphic attribute (on every class of the graphic attribute table). It starts as the
/// table's default. Attributes in an item's graphic style are shared values: make a new attribute and apply
/// it, never change one taken from an item.
class IGraphicAttrValue : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IGRAPHICATTRVALUE);

    virtual GraphicValueType GetValueType() const = 0;
    virtual GraphicValue GetValue() const = 0;
    /// False (and unchanged) when the value is of another type.
    virtual bool16 SetValue(const GraphicValue& value) = 0;
};
