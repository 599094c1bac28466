#pragma once
#include "StoryOptionIDs.h"
#include "IPMUnknown.h"

/// A story's own text options (on stories): optical margin alignment, and whether the story keeps option
/// values of its own (IStoryOptions) instead of the document's.
class ITextStoryOptions : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ITEXTSTORYOPTIONS);

    /// True when the story's own option values apply.
    virtual bool16 GetUseOwnOptions() const = 0;
    /// The size the optical margin is reckoned for (above 0).
    virtual PMReal GetOpticalMarginSize() const = 0;
    /// kOpticalMarginAlignmentOnClass when optical margin alignment is on, kInvalidClass when off.
    virtual ClassID GetOpticalMarginClass() const = 0;
    /// The object that the own-options command changes for this story: the story itself (one reference).
    virtual IPMUnknown* QueryOptionsOwner() const = 0;

    /// Host use (commands); these change the story (PreDirty). A size not above 0 is refused.
    virtual void SetUseOwnOptions(bool16 own) = 0;
    virtual bool16 SetOpticalMarginSize(PMReal size) = 0;
    virtual void SetOpticalMarginAlignment(bool16 on) = 0;
};
