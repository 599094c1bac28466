/*
 * Keeps the process-wide object model: implementation factories, implementation links, boss class
 * definitions and service providers, all behind one recursive mutex reached through the
 * never-destroyed Instance. A generation counter grows after each change to factories or classes,
 * so readers can keep what they learned about interfaces while the count stays the same.
 * CreateObject makes a BossObject for any class with a slot and hands back the asked interface,
 * which then owns the boss. Reset empties every table for a fresh start without resetting the
 * counter.
 */
#include "ObjectModel.h"

#include "BossObject.h"

#include <algorithm>
#include <atomic>

namespace {

// Starts at 1 and only ever grows; Reset counts as a change rather than winding it back.
std::atomic<uint64> gInterfaceGeneration{1};

/// Counts a change when the change is done, so that a reader who saw the new count sees the change.
struct ChangeCount
{
    // Declared after the lock guard in each changing method, so it is destroyed first: the count
    // grows once the change is done but before the mutex is released.
    ~ChangeCount() { ObjectModel::InterfacesChanged(); }
};

} // namespace

uint64 ObjectModel::InterfaceGeneration()
{
    return gInterfaceGeneration.load(std::memory_order_acquire);
}

const std::atomic<uint64>& ObjectModel::InterfaceGenerationCounter()
{
    return gInterfaceGeneration;
}

void ObjectModel::InterfacesChanged()
{
    // The release half pairs with the acquire load in InterfaceGeneration, so a reader who sees
    // the new value also sees the change.
    gInterfaceGeneration.fetch_add(1, std::memory_order_acq_rel);
}

ObjectModel& ObjectModel::Instance()
{
    // Never destroyed: the host may be stopped from a static destructor.
    static auto& instance = *new ObjectModel();
    return instance;
}

void ObjectModel::RegisterFactory(const FactoryInfo& info)
{
    std::lock_guard<std::recursive_mutex> lock(fMutex);
    ChangeCount changed;
    // A second registration of an ID by another plug-in or with another create function is noted
    // in fDuplicates, once per clash, and the later one wins; e.g. impl 0x12 from plug-in 0x1 then
    // from plug-in 0x5 leaves 0x12 in the list and the factory pointing at plug-in 0x5.
    auto known = fFactories.find(info.impl);
    if (known != fFactories.end() &&
        (known->second.plugin != info.plugin || known->second.create != info.create))
        fDuplicates.push_back(info.impl);
    fFactories[info.impl] = info;
    auto& order = fRegistrationOrder[info.plugin];
    // The per-plug-in order holds each ID once, in the order of its first registration.
    if (std::find(order.begin(), order.end(), info.impl) == order.end())
        order.push_back(info.impl);
}

void ObjectModel::RegisterLink(PluginID plugin, int32 id, intptr_t value)
{
    std::lock_guard<std::recursive_mutex> lock(fMutex);
    // Links are kept in arrival order, repeats included, and do not change the generation count.
    fLinks[plugin].emplace_back(id, value);
}

bool ObjectModel::FindFactory(ImplementationID impl, FactoryInfo& out) const
{
    std::lock_guard<std::recursive_mutex> lock(fMutex);
    auto it = fFactories.find(impl);
    if (it == fFactories.end())
        return false;
    out = it->second;
    return true;
}

std::vector<ImplementationID> ObjectModel::DuplicateRegistrations() const
{
    std::lock_guard<std::recursive_mutex> lock(fMutex);
    return fDuplicates;
}

std::vector<ImplementationID> ObjectModel::RegisteredBy(PluginID plugin) const
{
    std::lock_guard<std::recursive_mutex> lock(fMutex);
    auto it = fRegistrationOrder.find(plugin);
    return it == fRegistrationOrder.end() ? std::vector<ImplementationID>() : it->second;
}

std::vector<std::pair<int32, intptr_t>> ObjectModel::LinksOf(PluginID plugin) const
{
    std::lock_guard<std::recursive_mutex> lock(fMutex);
    auto it = fLinks.find(plugin);
    return it == fLinks.end() ? std::vector<std::pair<int32, intptr_t>>() : it->second;
}

void ObjectModel::DefineClass(const ClassDefinition& def)
{
    std::lock_guard<std::recursive_mutex> lock(fMutex);
    ChangeCount changed;
    // operator[] makes the slot when the class is new, so add-ins can arrive first.
    ClassDefinition& slot = fClasses[def.id];
    // Add-ins made before the definition arrived stay.
    std::map<PMIID, ImplementationID> addins = slot.interfaces;
    slot = def;
    // insert never replaces, so an interface named by both the definition and an earlier add-in
    // keeps the definition's implementation.
    for (const auto& a : addins)
        slot.interfaces.insert(a);
}

void ObjectModel::AddInterfaceToClass(ClassID cls, PMIID iid, ImplementationID impl)
{
    std::lock_guard<std::recursive_mutex> lock(fMutex);
    ChangeCount changed;
    ClassDefinition& slot = fClasses[cls];
    // Adding to an unknown class makes a slot with only its ID, which already counts as defined
    // for IsClassDefined and CreateObject.
    slot.id = cls;
    slot.interfaces[iid] = impl;
}

void ObjectModel::RemoveInterfaceFromClass(ClassID cls, PMIID iid)
{
    std::lock_guard<std::recursive_mutex> lock(fMutex);
    ChangeCount changed;
    auto it = fClasses.find(cls);
    // An unknown class is left alone, though the change is still counted.
    if (it != fClasses.end())
        it->second.interfaces.erase(iid);
}

bool ObjectModel::IsClassDefined(ClassID cls) const
{
    std::lock_guard<std::recursive_mutex> lock(fMutex);
    return fClasses.count(cls) != 0;
}

bool ObjectModel::FindClass(ClassID cls, ClassDefinition& out) const
{
    std::lock_guard<std::recursive_mutex> lock(fMutex);
    auto it = fClasses.find(cls);
    if (it == fClasses.end())
        return false;
    out = it->second;
    return true;
}

bool ObjectModel::ResolveImplementation(ClassID cls, PMIID iid, ImplementationID& out) const
{
    std::lock_guard<std::recursive_mutex> lock(fMutex);
    // Walks from the class up its parents; an undefined class on the chain ends the search with
    // false, and the 64-level cap ends any parent cycle.
    for (int depth = 0; depth < 64 && cls.IsValid(); ++depth) {
        auto it = fClasses.find(cls);
        if (it == fClasses.end())
            return false;
        auto face = it->second.interfaces.find(iid);
        if (face != it->second.interfaces.end()) {
            out = face->second;
            return true;
        }
        cls = it->second.parent;
    }
    return false;
}

void ObjectModel::AddServiceProvider(ServiceID service, ClassID cls)
{
    std::lock_guard<std::recursive_mutex> lock(fMutex);
    auto& list = fServices[service];
    // The first class added stays the default provider; adding it again is ignored and does not
    // change the count.
    if (std::find(list.begin(), list.end(), cls) == list.end())
        list.push_back(cls);
}

std::vector<ClassID> ObjectModel::ServiceProviders(ServiceID service) const
{
    std::lock_guard<std::recursive_mutex> lock(fMutex);
    auto it = fServices.find(service);
    return it == fServices.end() ? std::vector<ClassID>() : it->second;
}

IPMUnknown* ObjectModel::CreateObject(ClassID cls, PMIID iid)
{
    // An unknown class gives null; a known class without the interface also gives null once the
    // boss is released below.
    if (!IsClassDefined(cls))
        return nullptr;
    BossObject* boss = new BossObject(cls);
    boss->AddRef();
    IPMUnknown* face = boss->QueryInterface(iid);
    boss->Release(); // the interface now holds the only reference; without one the boss is gone
    return face;
}

void ObjectModel::Reset()
{
    std::lock_guard<std::recursive_mutex> lock(fMutex);
    ChangeCount changed;
    fFactories.clear();
    fRegistrationOrder.clear();
    fDuplicates.clear();
    fLinks.clear();
    fClasses.clear();
    fServices.clear();
}

IPMUnknown* CreateObject(ClassID cls, PMIID iid)
{
    // Free function so plug-ins can create objects without holding the singleton.
    return ObjectModel::Instance().CreateObject(cls, iid);
}
