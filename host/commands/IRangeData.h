#pragma once
#include "CommandIDs.h"

/// Command data: a range of rows or columns as first index and count (0, 0 by default).
class IRangeData : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IRANGEDATA);
    virtual void Set(int32 start, int32 count) = 0;
    virtual int32 GetStart() const = 0;
    virtual int32 GetCount() const = 0;
};
