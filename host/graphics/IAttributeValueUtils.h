#pragma once
#include "GraphicIDs.h"
#include "GraphicValue.h"
#include "IPMUnknown.h"

/// The second attribute utilities: values of transparency keys as an item shows them without its own
/// setting (on the utilities boss).
class IAttributeValueUtils : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IATTRIBUTEVALUEUTILS);

    /// The value that an item which does not set the key shows (the key's default, of the key's value kind);
    /// kGraphicAttrError, with the value unchanged, for an unknown key.
    virtual ErrorCode GetDefaultValue(int32 key, GraphicValue* value) const = 0;
};
