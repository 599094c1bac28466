#pragma once
#include "IPMUnknown.h"
#include "TextFrameIDs.h"

/// The colour of a baseline grid: a colour space, a kind and the index of the colour in the host's
/// list of user-interface colours.
struct BaselineGridColor
{
    int32 space = 0;
    int32 kind = 0;
    int32 index = 0;
};

/// A text frame's own baseline grid (on multi-column items), and the data of the command that sets it
/// (kSetBaselineFrameGridCmdBoss), where the flags name the values the command gives.
class IBaselineFrameGridData : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IBASELINEFRAMEGRIDDATA);

    /// Flags of the five values, in declared order.
    enum : int32 { kUseCustomFlag = 1, kStartOffsetFlag = 2, kRelativeToFlag = 4, kIncrementFlag = 8, kColorFlag = 16 };
    /// Where the grid starts from: 0 top of page, 1 top margin, 2 top of frame, 3 top inset.
    enum : int32 { kMaxRelativeTo = 3 };

    virtual int16 GetUseCustomGrid() const = 0;
    virtual PMReal GetStartOffset() const = 0;
    virtual int32 GetRelativeTo() const = 0;
    virtual PMReal GetIncrement() const = 0;
    virtual BaselineGridColor GetColor() const = 0;

    /// Setters (on a frame: host use, commands). An invalid value (offset negative, increment not above 0,
    /// relative-to out of range, colour index negative) leaves the value as it was and returns false.
    virtual bool16 SetUseCustomGrid(int16 on) = 0;
    virtual bool16 SetStartOffset(PMReal offset) = 0;
    virtual bool16 SetRelativeTo(int32 where) = 0;
    virtual bool16 SetIncrement(PMReal increment) = 0;
    virtual bool16 SetColorIndex(int32 index) = 0;

    /// Command data: marks a value (one of the flags) as given.
    virtual void SetValid(int32 flag) = 0;
    virtual int32 GetValidFlags() const = 0;
};
