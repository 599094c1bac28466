#pragma once
#include "CommandIDs.h"

/// Command or panel data: one boolean (false by default).
class IBoolData : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IBOOLDATA);
    virtual void Set(bool16 value) = 0;
    virtual bool16 GetBool() const = 0;
};
