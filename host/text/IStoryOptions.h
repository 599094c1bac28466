#pragma once
#include "StoryOptionIDs.h"
#include "IPMUnknown.h"

/// A story's option values (on stories), each an integer, and the story's direction.
class IStoryOptions : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ISTORYOPTIONS);

    /// The values by index; bit n of an options mask stands for value n.
    enum Value : int32 {
        kKeepLinesTogether = 0, kKeepWithNext, kKeepFirstLines, kKeepLastLines, kStartParagraph,
        kOrphanControl, kBalanceColumns, kHyphenateLastWord, kUseTabularFigures, kTextOrientation,
        kFrameType, kValueCount
    };
    enum : int32 { kAllValuesMask = (1 << kValueCount) - 1 };
    /// The story's direction: 0 left to right, 1 right to left.
    enum : int32 { kMaxDirection = 1 };

    virtual int32 GetValue(Value v) const = 0;
    virtual int32 GetDirection() const = 0;
    /// Host use (commands): false, with nothing changed, for a negative value or an unknown direction.
    virtual bool16 SetValue(Value v, int32 value) = 0;
    virtual bool16 SetDirection(int32 direction) = 0;
};

/// The data of the apply-story-options command: option values taken from a story, the mask of the
/// values to apply and the direction.
class IStoryOptionsCmdData : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ISTORYOPTIONSCMDDATA);

    /// Copies the values of an options object; with replace false only the values not yet taken.
    virtual void SetOptions(const IStoryOptions* from, bool16 replace) = 0;
    /// The values to apply; with replace false the mask is added to the one held.
    virtual void SetMask(int32 mask, bool16 replace) = 0;
    virtual void SetDirection(int32 direction) = 0;

    virtual int32 GetValue(IStoryOptions::Value v) const = 0;
    virtual int32 GetMask() const = 0;
    /// -1 when not set: the stories keep theirs.
    virtual int32 GetDirection() const = 0;
};
