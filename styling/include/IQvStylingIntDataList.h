#pragma once
#include "IPMUnknown.h"
#include "K2Vector.h"
#include "QvStylingID.h"

/// Command data of every pass command: the attribute codes (GildenAttributeCode values) it is to pass.
class IQvStylingIntDataList : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IQVSTYLINGINTDATALIST);

    /// Replaces the held codes by a copy of the given ones (nothing happens when given the held list).
    virtual void SetCodes(const K2Vector<int32>& codes) = 0;
    /// A copy of the held codes.
    virtual K2Vector<int32> GetCodes() const = 0;
};
