#pragma once
#include "IPMUnknown.h"
#include "TimeIDs.h"

/// An integer datum on a boss: a plug-in binds the host's implementation (kIntDataImpl) to a boss under
/// an interface ID of its own.
class IIntData : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IINTDATA);
    virtual void Set(int32 value) = 0;
    virtual int32 GetInt() const = 0;
};
