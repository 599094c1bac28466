#pragma once
#include "CPMUnknown.h"
#include "ITextThread.h"

class TextStory;

/// A text thread object (kTextThreadBoss): names a thread of a story by owner and key.
class PUBLIC_DECL TextThread : public CPMUnknown<ITextThread>
{
public:
    explicit TextThread(IPMUnknown* boss) : CPMUnknown<ITextThread>(boss) {}
    void Init(const UIDRef& story, uint32 owner, int32 key);

    int32 GetTextStart() const override;
    int32 GetTextSpan() const override;
    int32 GetTextEnd() const override { return GetTextStart() + GetTextSpan(); }
    UIDRef GetTextModelRef() const override { return fStory; }
    UIDRef GetOwnerRef() const override;
    int32 GetKey() const override { return fKey; }

private:
    /// The thread's start and span; false when it is gone.
    bool Locate(int32* start, int32* span) const;
    UIDRef fStory;
    uint32 fOwner = 0;
    int32 fKey = 0;
};
