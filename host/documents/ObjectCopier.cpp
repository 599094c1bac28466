#include "ObjectCopier.h"

#include "BossObject.h"
#include "Host.h"
#include "IStoryList.h"
#include "InterfacePtr.h"
#include "PersistUtils.h"

#include <algorithm>
#include <set>

namespace {

std::map<ClassID, ObjectCopier::Rule>& Rules()
{
    static std::map<ClassID, ObjectCopier::Rule> rules;
    return rules;
}

void ForgetRules()
{
    Rules().clear();
}

const bool gStopHooked = Host::AddStopHook(&ForgetRules);

/// Collects the owned references that an object's data writes.
class OwnedCollector final : public IReferenceMap
{
public:
    explicit OwnedCollector(IDataBase* db) : fDataBase(db) {}
    uint32 MapReference(uint32 uid, bool16 owned) override
    {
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

ObjectCopier::ObjectCopier(IDataBase* source, IDataBase* target) : fSource(source), fTarget(target) {}

void ObjectCopier::SetRule(ClassID cls, Rule rule)
{
    if (rule)
        Rules()[cls] = rule;
    else
        Rules().erase(cls);
}

ObjectCopier::Rule ObjectCopier::GetRule(ClassID cls)
{
    auto it = Rules().find(cls);
    return it == Rules().end() ? nullptr : it->second;
}

void ObjectCopier::SetMapping(UID source, UID target)
{
    fMap[source.Get()] = target.Get();
}

UID ObjectCopier::GetMapping(UID source) const
{
    auto it = fMap.find(source.Get());
    return it == fMap.end() ? kInvalidUID : UID(it->second);
}

UID ObjectCopier::Copy(UID source)
{
    auto known = fMap.find(source.Get());
    if (known != fMap.end())
        return UID(known->second);
    if (!fSource || !fTarget || !fSource->IsValidUID(source))
        return kInvalidUID;
    const UID copy = fTarget->NewUID(fSource->GetClass(source));
    if (!copy.IsValid())
        return kInvalidUID;
    // Mapped before its data is read, so that references back to it (and loops) name the copy.
    SetMapping(source, copy);
    InterfacePtr<IPMUnknown> from(fSource->Instantiate(source, PMIID(IID_IBOSSOBJECT)));
    InterfacePtr<IPMUnknown> to(fTarget->Instantiate(copy, PMIID(IID_IBOSSOBJECT)));
    if (!from || !to || !PersistUtils::ReadBoss(to, PersistUtils::WriteBoss(from), this))
        fFailed = kTrue;
    return copy;
}

UID ObjectCopier::MapByDefault(UID source, bool16 owned)
{
    const UID known = GetMapping(source);
    if (known.IsValid() || !source.IsValid())
        return known;
    if (owned)
        return Copy(source);
    return fSource == fTarget ? source : kInvalidUID;
}

UID ObjectCopier::Map(UID source, bool16 owned)
{
    const UID known = GetMapping(source);
    if (known.IsValid() || !source.IsValid() || !fSource || !fSource->IsValidUID(source))
        return known;
    if (Rule rule = GetRule(fSource->GetClass(source))) {
        const UID target = rule(*this, source, owned);
        if (target.IsValid())
            SetMapping(source, target);
        return target;
    }
    return MapByDefault(source, owned);
}

uint32 ObjectCopier::MapReference(uint32 uid, bool16 owned)
{
    return Map(UID(uid), owned).Get();
}

namespace OwnedObjects {

std::vector<UID> Of(IDataBase* db, UID uid)
{
    if (!db || !db->IsValidUID(uid))
        return {};
    OwnedCollector collector(db);
    InterfacePtr<IPMUnknown> boss(db->Instantiate(uid, PMIID(IID_IBOSSOBJECT)));
    PersistUtils::WriteBoss(boss, &collector);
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
        for (UID owned : Of(db, at))
            if (seen.insert(owned.Get()).second)
                pending.push_back(owned);
        if (stories)
            stories->RemoveStory(at);
        db->DeleteUID(at);
    }
    return kTrue;
}

} // namespace OwnedObjects
