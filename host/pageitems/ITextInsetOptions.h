#pragma once
#include "IPMUnknown.h"
#include "TextFrameIDs.h"

/// Text-frame options next to the inset (on frames and multi-column items, and as the data of
/// kSetIgnoreWrapCmdBoss): whether the frame's text ignores the text wrap of other items.
class ITextInsetOptions : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ITEXTINSETOPTIONS);

    /// 0 or 1.
    virtual int16 GetIgnoreWrap() const = 0;
    /// Values other than 0 count as 1.
    virtual void SetIgnoreWrap(int16 ignore) = 0;
};
