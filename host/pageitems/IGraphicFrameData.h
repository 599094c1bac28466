#pragma once
#include "PageItemIDs.h"
#include "IPMUnknown.h"

/// What a frame (spline) holds.
class IGraphicFrameData : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IGRAPHICFRAMEDATA);

    /// A text frame: its content is a multi-column item.
    virtual bool16 IsTextFrame() const = 0;
    /// A graphic frame: its content is an image item.
    virtual bool16 IsGraphicFrame() const = 0;
    /// Any content at all.
    virtual bool16 HasContent() const = 0;
};
