#pragma once
#include "GraphicIDs.h"
#include "UIDList.h"

/// How a frame fits its content: the fitting (0 none, 1 content to frame, 2 frame to content, 3
/// proportionally, 4 fill proportionally, 5 centre), the crop of each edge, the alignment (a reference
/// point 0 to 8, top left to bottom right) and whether fitting is redone when the frame changes size.
struct FrameFittingCrop
{
    PMReal left = 0, top = 0, right = 0, bottom = 0;
};
static_assert(sizeof(FrameFittingCrop) == 32, "four reals");

/// The fitting options of a frame (on frames).
class IFrameFittingOptions : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IFRAMEFITTINGOPTIONS);
    virtual int32 GetFitting() const = 0;
    virtual FrameFittingCrop GetCrop() const = 0;
    virtual int32 GetAlignment() const = 0;
    virtual bool16 GetAutoFit() const = 0;
    /// Host use (commands).
    virtual void Set(int32 fitting, const FrameFittingCrop& crop, int32 alignment, bool16 autoFit) = 0;
};

/// Frame fitting of item lists (on the utilities boss).
class IFrameFittingUtils : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IFRAMEFITTINGUTILS);
    /// The options of the first item of the list that has them (the defaults when none has).
    virtual void GetFittingOptions(const UIDList& items, int32* fitting, FrameFittingCrop* crop, int32* alignment,
                                   bool16* autoFit) const = 0;
    /// Gives the items the options: with asCommand, through the undoable fitting command; without it,
    /// directly (inside a command of the caller's). kGraphicAttrError for a value out of range or an item
    /// without options.
    virtual ErrorCode ApplyFittingOptions(const UIDList& items, int32 fitting, const FrameFittingCrop& crop,
                                          int32 alignment, bool16 autoFit, bool16 asCommand) const = 0;
};
