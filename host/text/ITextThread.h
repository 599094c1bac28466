#pragma once
#include "TextIDs.h"
#include "UIDRef.h"

/// A text thread: a contiguous part of a story that one owner keeps under a key (the story's own text under
/// key 0, a table cell's text under its grid ID). It ends with its terminator (the story's final CR, a
/// cell's end marker), which its span counts. Positions are read anew on every call.
class ITextThread : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ITEXTTHREAD);

    virtual int32 GetTextStart() const = 0;
    /// Characters of the thread, its terminator included (0 when the thread is gone).
    virtual int32 GetTextSpan() const = 0;
    virtual int32 GetTextEnd() const = 0;
    virtual UIDRef GetTextModelRef() const = 0;
    virtual UIDRef GetOwnerRef() const = 0;
    virtual int32 GetKey() const = 0;
};
