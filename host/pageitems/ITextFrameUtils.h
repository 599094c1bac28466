#pragma once
#include "PageItemIDs.h"
#include "UID.h"

/// Text-frame look-ups on the utilities boss. An item is given by any of its interfaces (its hierarchy,
/// usually); the flags argument is kept for callers that pass one and must be 0.
class ITextFrameUtils : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ITEXTFRAMEUTILS);

    /// True when the item is a text frame: a multi-column item, or a frame whose content is one.
    virtual bool16 IsTextFrame(const IPMUnknown* item, int32 flags = 0) const = 0;
    /// The UID of the item's multi-column item (the item itself when it is one); kInvalidUID otherwise.
    virtual UID GetTextFrameUID(const IPMUnknown* item, int32 flags = 0) const = 0;
};
