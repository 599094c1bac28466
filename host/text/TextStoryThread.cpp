/*
 * Adds ITextStoryThread to kTextStoryBoss at host start. Each query by key asks the boss's
 * ITextThreadOwner for that thread again, so nothing is cached and every answer follows the
 * owner's current threads. With no owner or no thread for the key, the start and end are -1 and
 * the span is 0.
 */
#include "CPMUnknown.h"
#include "HostFactories.h"
#include "HostStartHooks.h"
#include "ITextStoryThread.h"
#include "ITextThreadOwner.h"
#include "InterfacePtr.h"

namespace {

/// A story's threads by key, read anew from the story's thread owner on every call.
class TextStoryThread : public CPMUnknown<ITextStoryThread>
{
public:
    explicit TextStoryThread(IPMUnknown* boss) : CPMUnknown<ITextStoryThread>(boss) {}

    int32 GetTextStart(int32 key) const override
    {
        InterfacePtr<ITextThread> thread(Query(key));
        return thread ? thread->GetTextStart() : -1;
    }
    int32 GetTextSpan(int32 key) const override
    {
        InterfacePtr<ITextThread> thread(Query(key));
        return thread ? thread->GetTextSpan() : 0;
    }
    int32 GetTextEnd(int32 key) const override
    {
        InterfacePtr<ITextThread> thread(Query(key));
        return thread ? thread->GetTextEnd() : -1;
    }

private:
    // Returns a new reference or null. The callers above adopt it into an InterfacePtr, which
    // releases it.
    ITextThread* Query(int32 key) const
    {
        InterfacePtr<ITextThreadOwner> owner(this, PMIID(IID_ITEXTTHREADOWNER));
        return owner ? owner->QueryThread(key) : nullptr;
    }
};

void RegisterTextStoryThread()
{
    HostFactories::Register<TextStoryThread>(kTextStoryThreadImpl);
    ObjectModel::Instance().AddInterfaceToClass(ClassID(kTextStoryBoss), PMIID(IID_ITEXTSTORYTHREAD),
                                                ImplementationID(kTextStoryThreadImpl));
}

const bool gHooked = HostStartHooks::Add(&RegisterTextStoryThread);

} // namespace
