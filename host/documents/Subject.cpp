/*
 * Keeps, for one object, a list of observers keyed by observer, protocol and observer interface
 * ID, and tells the matching ones about a change. AttachObserver and DetachObserver edit the list,
 * and IsAttached looks up one triple. ModelChange calls Update on each entry whose protocol is the
 * changed one. RegisterSubject adds this implementation as ISubject to the document,
 * document-workspace and workspace boss classes when the host starts.
 */
#include "CPMUnknown.h"
#include "DocumentIDs.h"
#include "HostFactories.h"
#include "HostStartHooks.h"
#include "IObserver.h"
#include "ISubject.h"
#include "InterfacePtr.h"

#include <algorithm>
#include <vector>

namespace {

/// The observers of one object, by protocol and observer interface ID. Not persistent: attachments last
/// as long as the object is in memory.
class Subject : public CPMUnknown<ISubject>
{
public:
    explicit Subject(IPMUnknown* boss) : CPMUnknown<ISubject>(boss) {}

    void AttachObserver(IObserver* observer, PMIID protocol, PMIID observerIID) override
    {
        // Ignores a null observer and a triple that is already present, so an observer is told
        // once per protocol and IID. The same observer under another protocol or IID is a separate
        // entry.
        if (observer && !IsAttached(observer, protocol, observerIID))
            fEntries.push_back(Entry{observer, protocol, observerIID});
    }
    void DetachObserver(IObserver* observer, PMIID protocol, PMIID observerIID) override
    {
        // Removes only the entry with that exact triple. Nothing happens when no entry matches.
        fEntries.erase(std::remove_if(fEntries.begin(), fEntries.end(),
                                      [&](const Entry& e) { return e.Matches(observer, protocol, observerIID); }),
                       fEntries.end());
    }
    bool16 IsAttached(IObserver* observer, PMIID protocol, PMIID observerIID) const override
    {
        return std::any_of(fEntries.begin(), fEntries.end(),
                           [&](const Entry& e) { return e.Matches(observer, protocol, observerIID); });
    }
    void ModelChange(ClassID theChange, PMIID protocol, void* changedBy, void*) override
    {
        // An observer may detach (or attach others) while it is told: walk a copy and skip the gone.
        const std::vector<Entry> entries = fEntries;
        for (const Entry& e : entries) {
            // The IsAttached check skips entries detached by an earlier Update in this loop. An
            // observer attached during the loop is not in the copy, so it is not told about this
            // change.
            if (e.protocol != protocol || !IsAttached(e.observer, e.protocol, e.observerIID))
                continue;
            e.observer->Update(theChange, this, protocol, changedBy);
        }
    }
    int32 CountObservers() const override { return static_cast<int32>(fEntries.size()); }

private:
    struct Entry
    {
        IObserver* observer;
        PMIID protocol;
        PMIID observerIID;
        bool Matches(IObserver* o, PMIID p, PMIID i) const { return observer == o && protocol == p && observerIID == i; }
    };
    std::vector<Entry> fEntries;
};

void RegisterSubject()
{
    HostFactories::Register<Subject>(kSubjectImpl);
    for (uint32 cls : {uint32(kDocBoss), uint32(kDocWorkSpaceBoss), uint32(kWorkspaceBoss)})
        ObjectModel::Instance().AddInterfaceToClass(ClassID(cls), PMIID(IID_ISUBJECT), ImplementationID(kSubjectImpl));
}

const bool gHooked = HostStartHooks::Add(&RegisterSubject);

} // namespace
