#pragma once
#include "DocumentIDs.h"
#include "UIDRef.h"

/// The stories of a document, in creation order (on the document boss).
class IStoryList : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ISTORYLIST);

    virtual int32 GetUserAccessibleStoryCount() const = 0;
    /// The n-th story (gNull when out of range).
    virtual UIDRef GetNthUserAccessibleStoryUID(int32 n) const = 0;

    /// Host use: a story was made or deleted.
    virtual void AddStory(UID story) = 0;
    virtual void RemoveStory(UID story) = 0;
};
