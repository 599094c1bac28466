#pragma once
#include "ITextThread.h"
#include "K2Vector.h"

/// An owner of text threads (a story, a table): gives its threads by key.
class ITextThreadOwner : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ITEXTTHREADOWNER);

    /// The thread of a key (one reference); null when the owner has none under it.
    virtual ITextThread* QueryThread(int32 key) const = 0;
    /// The keys of the owner's threads in text order.
    virtual K2Vector<int32> GetThreadKeys() const = 0;
    /// The story that holds the threads.
    virtual UIDRef GetTextModelRef() const = 0;
};
