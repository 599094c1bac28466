#pragma once
#include "CommandIDs.h"

/// Command data: one real (0.0 by default).
class IRealNumberData : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IREALNUMBERDATA);
    virtual void Set(PMReal value) = 0;
    virtual PMReal GetRealNumber() const = 0;
};
