/*
 * Implements a boss object: a reference-counted aggregate that makes one implementation per
 * interface on first request. The implementations forward their own reference counting to the
 * boss. QueryInterface resolves an interface through this object's own bindings and then the class
 * registry, and it reuses an implementation already made under the same implementation ID. Each
 * answer is cached in a vector sorted by interface ID. The tables are guarded by one recursive
 * mutex, while the reference and PreDirty counts are atomics. A boss with a database owner reports
 * each persistent implementation it makes and each PreDirty before the change happens.
 */
#include "BossObject.h"

#include "ObjectModel.h"

#include <algorithm>

namespace {

using ByInterface = std::vector<std::pair<PMIID, IPMUnknown*>>;

// A binary search on the sorted vector, giving the entry for iid or the position where it would be
// inserted.
ByInterface::iterator Slot(ByInterface& known, PMIID iid)
{
    return std::lower_bound(known.begin(), known.end(), iid,
                            [](const std::pair<PMIID, IPMUnknown*>& entry, PMIID key) { return entry.first < key; });
}

// Inserts at the search position, so the vector stays sorted for Slot; an existing entry is
// overwritten.
void Bind(ByInterface& known, PMIID iid, IPMUnknown* object)
{
    auto at = Slot(known, iid);
    if (at != known.end() && at->first == iid)
        at->second = object;
    else if (known.empty())
        known.reserve(4), known.push_back({iid, object});
    else
        known.insert(at, {iid, object});
}

void Unbind(ByInterface& known, PMIID iid)
{
    auto at = Slot(known, iid);
    if (at != known.end() && at->first == iid)
        known.erase(at);
}

} // namespace

BossObject::BossObject(ClassID cls) : fClass(cls) {}

BossObject::~BossObject()
{
    // Implementations are destroyed in reverse order of creation, so later ones go first.
    for (auto it = fMade.rbegin(); it != fMade.rend(); ++it)
        if (it->destroy)
            it->destroy(it->object);
}

IPMUnknown* BossObject::QueryInterface(PMIID iid) const
{
    // These two IDs answer with the boss itself and never create an implementation.
    if (iid == PMIID(IID_IBOSSOBJECT) || iid == PMIID(IID_IPMUNKNOWN)) {
        AddRef();
        return const_cast<BossObject*>(this);
    }
    std::lock_guard<std::recursive_mutex> lock(fMutex);
    // A removed interface stays hidden even when the class still defines it.
    if (fRemoved.count(iid))
        return nullptr;
    auto known = Slot(fByInterface, iid);
    if (known != fByInterface.end() && known->first == iid) {
        known->second->AddRef();
        return known->second;
    }

    // An interface added to this object alone takes precedence over the class definition.
    ImplementationID impl;
    auto own = fOwnInterfaces.find(iid);
    if (own != fOwnInterfaces.end())
        impl = own->second;
    else if (!ObjectModel::Instance().ResolveImplementation(fClass, iid, impl))
        return nullptr;

    IPMUnknown* object = nullptr;
    // Several interfaces may share one implementation ID; reusing the made object keeps a single
    // instance for all of them.
    for (const Made& m : fMade)
        if (m.impl == impl)
            object = m.object;
    if (!object) {
        FactoryInfo factory;
        if (!ObjectModel::Instance().FindFactory(impl, factory) || !factory.create)
            return nullptr;
        object = factory.create(const_cast<BossObject*>(this));
        if (!object)
            return nullptr;
        fMade.push_back(Made{impl, object, factory.destroy});
        Bind(fByInterface, iid, object);
        // Only implementations with a read/write function are reported, and only when the boss has
        // a database owner.
        if (fOwner && factory.readWrite)
            fOwner->ImplementationMade(const_cast<BossObject*>(this), impl, object);
    }
    Bind(fByInterface, iid, object);
    // Through CPMUnknown, this reference counts on the boss.
    object->AddRef();
    return object;
}

void BossObject::AddRef() const
{
    fRefCount.fetch_add(1, std::memory_order_relaxed);
}

void BossObject::Release() const
{
    // acq_rel makes all earlier writes visible to the thread that deletes the boss.
    if (fRefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

void BossObject::AddInterface(PMIID iid, ImplementationID impl)
{
    {
        std::lock_guard<std::recursive_mutex> lock(fMutex);
        fRemoved.erase(iid);
        fOwnInterfaces[iid] = impl;
        // Keep the old object alive until the boss dies, but answer with the new binding from now on.
        Unbind(fByInterface, iid);
    }
    ObjectModel::InterfacesChanged();
}

void BossObject::RemoveInterface(PMIID iid)
{
    {
        std::lock_guard<std::recursive_mutex> lock(fMutex);
        fRemoved[iid] = true;
        fOwnInterfaces.erase(iid);
        Unbind(fByInterface, iid);
    }
    ObjectModel::InterfacesChanged();
}

void BossObject::SetOwner(IBossOwner* owner, uint32 uid)
{
    std::lock_guard<std::recursive_mutex> lock(fMutex);
    // Example: owner db gives false, then null gives true, a second null keeps true, and a new
    // owner gives false again.
    fLeftOwner = owner == nullptr && (fOwner != nullptr || fLeftOwner);
    fOwner = owner;
    fOwnerUID = uid;
}

void BossObject::PreDirty(const IPMUnknown* implementation)
{
    // The count grows even without an owner.
    fPreDirtyCount.fetch_add(1);
    if (!fOwner)
        return;
    // A default ID means the whole boss, which it stays when implementation is null or not made by
    // this boss.
    ImplementationID changing;
    if (implementation) {
        std::lock_guard<std::recursive_mutex> lock(fMutex);
        for (const Made& m : fMade) {
            if (m.object == implementation) {
                changing = m.impl;
                break;
            }
        }
    }
    fOwner->BossWillChange(this, changing);
}

std::vector<std::pair<ImplementationID, IPMUnknown*>> BossObject::MadeImplementations() const
{
    std::lock_guard<std::recursive_mutex> lock(fMutex);
    std::vector<std::pair<ImplementationID, IPMUnknown*>> out;
    for (const Made& m : fMade)
        out.emplace_back(m.impl, m.object);
    return out;
}

BossObject* BossObject::FromInterface(const IPMUnknown* face)
{
    if (!face)
        return nullptr;
    IPMUnknown* boss = face->QueryInterface(PMIID(IID_IBOSSOBJECT));
    if (!boss)
        return nullptr;
    // The reference taken by QueryInterface is given back at once, so the result is valid only
    // while the caller's interface lives.
    boss->Release(); // borrowed: the caller's interface keeps the boss alive
    return static_cast<BossObject*>(boss);
}

void PreDirtyBoss(const IPMUnknown* face)
{
    if (BossObject* boss = BossObject::FromInterface(face))
        boss->PreDirty();
}

void PreDirtyImplementation(const IPMUnknown* boss, const IPMUnknown* implementation)
{
    if (BossObject* own = BossObject::FromInterface(boss))
        own->PreDirty(implementation);
}

int32 GetPreDirtyCount(const IPMUnknown* face)
{
    BossObject* boss = BossObject::FromInterface(face);
    return boss ? boss->PreDirtyCount() : 0;
}
