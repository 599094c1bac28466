#pragma once
#include "DragDropIDs.h"
#include "IDialogMgr.h"

/// The session's cursor. Headless: the cursor is recorded, not shown.
class ICursorMgr : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ICURSORMGR);

    virtual void SetCursor(const RsrcSpec& cursor) = 0;
    /// Back to the arrow.
    virtual void ResetCursor() = 0;
    /// Whether a cursor other than the arrow is set, and which.
    virtual bool16 GetCursor(RsrcSpec& cursor) const = 0;
    /// How many times a cursor was set since the session started.
    virtual int32 CountCursorChanges() const = 0;
};
