#pragma once
#include "TextIDs.h"

/// The locks of a story (persistent). An insert lock refuses text changes; an attribute lock refuses
/// attribute changes. kSetItemLockDataCmdBoss sets both locks of its item list's stories to its IBoolData.
class IItemLockData : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IITEMLOCKDATA);

    virtual bool16 GetInsertLock() const = 0;
    virtual bool16 GetAttributeLock() const = 0;
    /// With anyLock true: whether any lock is on; with false: whether the insert lock is on.
    virtual bool16 IsLocked(bool16 anyLock) const = 0;
    virtual void SetInsertLock(bool16 on) = 0;
    virtual void SetAttributeLock(bool16 on) = 0;
};
