#pragma once
#include "TextIDs.h"
#include "UIDList.h"

class ITextModel;

/// Look-ups between stories and the text frames that show them (on the utilities boss).
class ITextUtils : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ITEXTUTILS);

    /// The text frames (multi-column items) of the story's database that show the story, in the order they
    /// were made; an empty list on the story's database when there are none or the story is missing.
    virtual UIDList GetStoryFrames(const UIDRef& story) const = 0;
    /// The page item of the story's first frame: the frame's parent (the spline that holds it), or the
    /// multi-column item itself when it stands alone; gNull when the story has no frame.
    virtual UIDRef GetFirstPageItemOfStory(const UIDRef& story) const = 0;
    /// The items anchored in a story's index range [start, end), in text order: the frames of the tables
    /// whose texts lie there. The list is on the story's database (the last argument is reserved).
    virtual void GetOwnedItems(const ITextModel* story, int32 start, int32 end, UIDList& out,
                               bool16 reserved = kFalse) const = 0;
};
