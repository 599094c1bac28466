#pragma once
#include "TextIDs.h"

/// The threads of a story asked of the story itself (on kTextStoryBoss): where the thread of a key lies in
/// the story's text. The story's own text is the thread of key 0; it ends with the story's final CR.
class ITextStoryThread : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ITEXTSTORYTHREAD);

    /// The index of the thread's first character; -1 when the story has no thread of that key.
    virtual int32 GetTextStart(int32 key = 0) const = 0;
    /// Characters of the thread, its terminator included; 0 when the story has no thread of that key.
    virtual int32 GetTextSpan(int32 key = 0) const = 0;
    /// One past the thread's terminator (start plus span); -1 when the story has no thread of that key.
    virtual int32 GetTextEnd(int32 key = 0) const = 0;
};
