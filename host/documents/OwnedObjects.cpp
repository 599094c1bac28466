/*
 * Finds what an object owns by writing its persistent data through a reference map that records
 * owned references and returns every UID unchanged. Delete removes an object tree with a worklist
 * built from those lists.
 */
#include "OwnedObjects.h"

#include "BossObject.h"
#include "IReferenceMap.h"
#include "IStoryList.h"
#include "InterfacePtr.h"
#include "PersistUtils.h"

#include <algorithm>
#include <set>

namespace {

/// Collects the owned references that an object's data writes.
class OwnedCollector final : public IReferenceMap
{
public:
    explicit OwnedCollector(IDataBase* db) : fDataBase(db) {}
    uint32 MapReference(uint32 uid, bool16 owned) override
    {
        // Each valid owned UID is kept once, in first-seen order.
        if (owned && fDataBase->IsValidUID(UID(uid)) && fSeen.insert(uid).second)
            fOwned.push_back(UID(uid));
        return uid;
    }
    std::vector<UID> fOwned;

private:
    IDataBase* fDataBase;
    std::set<uint32> fSeen;
};

} // namespace

namespace OwnedObjects {

std::vector<UID> Of(IDataBase* db, UID uid)
{
    if (!db || !db->IsValidUID(uid))
        return {};
    OwnedCollector collector(db);
    InterfacePtr<IPMUnknown> boss(db->Instantiate(uid, PMIID(IID_IBOSSOBJECT)));
    PersistUtils::WriteBoss(boss, &collector);
    // An object naming itself as owned is not counted as its own child.
    collector.fOwned.erase(std::remove(collector.fOwned.begin(), collector.fOwned.end(), uid), collector.fOwned.end());
    return collector.fOwned;
}

bool16 Delete(IDataBase* db, UID uid)
{
    if (!db || !db->IsValidUID(uid))
        return kFalse;
    // What the object owns is read before it goes; an owned object named twice (or a loop) goes once.
    std::vector<UID> pending{uid};
    std::set<uint32> seen{uid.Get()};
    InterfacePtr<IStoryList> stories(db, db->GetRootUID(), PMIID(IID_ISTORYLIST));
    while (!pending.empty()) {
        const UID at = pending.back();
        pending.pop_back();
        // Children are read before their owner is deleted; the seen set stops loops and shared
        // children from being queued twice.
        for (UID owned : Of(db, at))
            if (seen.insert(owned.Get()).second)
                pending.push_back(owned);
        // Every deleted object is offered to the story list, when the document root has one.
        if (stories)
            stories->RemoveStory(at);
        db->DeleteUID(at);
    }
    return kTrue;
}

} // namespace OwnedObjects
