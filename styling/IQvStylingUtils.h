#pragma once
#include "IPMUnknown.h"
#include "K2Vector.h"
#include "QvStylingID.h"

/// The styling engine's operations on the utilities boss. The operations that apply a package (to page
/// items, a table selection or text), re-apply it, tag items and handle the package flavor follow these
/// two in later slots.
class IQvStylingUtils : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IQVSTYLINGUTILS);

    /// The codes a package passes when its library item has no package data of its own: a new list of 104
    /// codes in a fixed order.
    virtual K2Vector<int32> GetDefaultAttributeCodes() = 0;
    /// True when some element of the list equals the code; an empty list holds no code.
    virtual bool16 ContainsAttributeCode(const K2Vector<int32>& codes, const int32& code) = 0;
};
