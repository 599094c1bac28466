/*
 * Copies persistent objects by writing a source object's implementations and reading them into a
 * new target object, with this copier as the reference map, so every reference in the data passes
 * through Map. fMap records source-to-target UIDs and stops repeat copies. Class rules live in one
 * process-wide table that is emptied when the host stops.
 */
#include "ObjectCopier.h"

#include "BossObject.h"
#include "Host.h"
#include "InterfacePtr.h"
#include "PersistUtils.h"

namespace {

std::map<ClassID, ObjectCopier::Rule>& Rules()
{
    // Never destroyed: the host may be stopped from a static destructor.
    static auto& rules = *new std::map<ClassID, ObjectCopier::Rule>();
    return rules;
}

void ForgetRules()
{
    Rules().clear();
}

// Registered during static initialisation, so the rule table is cleared at every host stop.
const bool gStopHooked = Host::AddStopHook(&ForgetRules);

} // namespace

ObjectCopier::ObjectCopier(IDataBase* source, IDataBase* target) : fSource(source), fTarget(target) {}

void ObjectCopier::SetRule(ClassID cls, Rule rule)
{
    // A null rule removes the class's entry, so GetRule then returns null for it.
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
    // fDepth counts nested Copy calls in progress; at 256 the copy is refused and the copier is
    // marked failed.
    if (fDepth >= kMaxCopyDepth) {
        fFailed = kTrue;
        return kInvalidUID;
    }
    const UID copy = fTarget->NewUID(fSource->GetClass(source));
    if (!copy.IsValid())
        return kInvalidUID;
    // Mapped before its data is read, so that references back to it (and loops) name the copy.
    SetMapping(source, copy);
    InterfacePtr<IPMUnknown> from(fSource->Instantiate(source, PMIID(IID_IBOSSOBJECT)));
    InterfacePtr<IPMUnknown> to(fTarget->Instantiate(copy, PMIID(IID_IBOSSOBJECT)));
    ++fDepth;
    // Reading maps each reference through this copier, which may call Copy again. A failed read
    // still leaves the copy and its mapping in place.
    if (!from || !to || !PersistUtils::ReadBoss(to, PersistUtils::WriteBoss(from), this))
        fFailed = kTrue;
    --fDepth;
    return copy;
}

UID ObjectCopier::MapByDefault(UID source, bool16 owned)
{
    const UID known = GetMapping(source);
    if (known.IsValid() || !source.IsValid())
        return known;
    if (owned)
        return Copy(source);
    // Unowned references survive only within one database.
    return fSource == fTarget ? source : kInvalidUID;
}

UID ObjectCopier::Map(UID source, bool16 owned)
{
    const UID known = GetMapping(source);
    if (known.IsValid() || !source.IsValid() || !fSource || !fSource->IsValidUID(source))
        return known;
    // A valid result from the rule is stored, so later references skip the rule. A kInvalidUID
    // result is not stored, so the rule runs again next time.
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
