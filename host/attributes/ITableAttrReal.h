#pragma once
#include "IPMUnknown.h"

enum : uint32 {
    /// A real-valued table or cell attribute (ITableAttrReal).
    IID_ITABLEATTRREAL = 0xB614,
};

/// The value of a real-valued table or cell attribute of the catalogue, such as a column's width. It reads
/// and writes the attribute's own value (IAttrValue).
class ITableAttrReal : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ITABLEATTRREAL);
    virtual PMReal Get() const = 0;
    virtual void Set(PMReal value) = 0;
};
