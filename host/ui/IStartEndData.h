#pragma once
#include "IPMUnknown.h"
#include "UIIDs.h"

/// A start and an end (0, 0 at first).
class IStartEndData : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ISTARTENDDATA);

    virtual void Set(int32 start, int32 end) = 0;
    virtual int32 GetStart() const = 0;
    virtual int32 GetEnd() const = 0;
};
