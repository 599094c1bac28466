#pragma once
#include "GraphicIDs.h"
#include "IPMUnknown.h"

/// The text wrap of a frame or image: how text flows around it.
class ITextWrap : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ITEXTWRAP);

    enum Mode : int32 { kNone = 0, kBoundingBox = 1, kContour = 2, kJumpObject = 3, kNextColumn = 4 };
    enum Side : int32 { kBothSides = 0, kLeftSide = 1, kRightSide = 2, kTowardsSpine = 3, kAwayFromSpine = 4,
                        kLargestArea = 5 };
    enum Contour : int32 { kBounds = 0, kDetectEdges = 1, kAlphaChannel = 2, kClippingPath = 3, kFramePath = 4 };

    virtual int32 GetMode() const = 0;
    virtual int32 GetSide() const = 0;
    /// The offset of an edge (0 top, 1 left, 2 bottom, 3 right): as set, or as in effect (0 without wrap).
    virtual PMReal GetOffset(int32 index, bool16 asSet) const = 0;
    virtual int32 GetContourType() const = 0;

    /// Host use (commands).
    virtual void SetMode(int32 mode) = 0;
    virtual void SetSide(int32 side) = 0;
    virtual void SetOffsets(PMReal top, PMReal left, PMReal bottom, PMReal right) = 0;
    virtual void SetContourType(int32 type) = 0;
};

/// Data of the text-wrap commands that set one setting: the mode (IID_ITEXTWRAPMODEDATA on
/// kSetTextWrapModeCmdBoss), the side (IID_ITEXTWRAPSIDEDATA on kSetTextWrapSideCmdBoss) and the contour
/// type (IID_ITEXTWRAPCONTOURDATA on kSetTextWrapContourCmdBoss).
class ITextWrapSettingData : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ITEXTWRAPMODEDATA);
    virtual void Set(int32 value) = 0;
    virtual int32 Get() const = 0;
};

/// Data of the command that sets the four offsets (IID_ITEXTWRAPOFFSETSDATA on kSetTextWrapOffsetsCmdBoss).
class ITextWrapOffsetsData : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ITEXTWRAPOFFSETSDATA);
    virtual void Set(PMReal top, PMReal left, PMReal bottom, PMReal right) = 0;
    /// Offset by index as in ITextWrap.
    virtual PMReal Get(int32 index) const = 0;
};
