#pragma once
#include "IGraphicsPort.h"
#include "IPMUnknown.h"
#include "TextFrameIDs.h"

/// The text inset of a frame (on frames, and as the data of the set-text-inset command): the inset of a
/// frame that is no rectangle, and the four insets of a rectangular one (left, top, right, bottom, in
/// the rectangle's fields). Insets are not negative. A text frame (a multi-column item) has the insets of
/// the frame that holds it: reading or setting them there reads or sets that frame's.
class TextInset : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ITEXTINSET);

    virtual PMReal GetInset() const = 0;
    virtual const PMRect& GetRectInset() const = 0;
    /// On a frame: host use (commands).
    virtual void SetInset(PMReal inset) = 0;
    virtual void SetRectInset(const PMRect& insets) = 0;
};
