#pragma once
#include "FactoryTypes.h"

#include <atomic>
#include <map>
#include <mutex>
#include <vector>

/// An object of a boss class: it aggregates one implementation per interface, made on first request
/// through the registered factory, and owns the reference count of all of them. At count 0 every
/// implementation is destroyed through its factory, in reverse order of creation, and the boss with them.
class PUBLIC_DECL BossObject final : public IPMUnknown
{
public:
    /// A boss of the class with count 0.
    explicit BossObject(ClassID cls);

    IPMUnknown* QueryInterface(PMIID interfaceID) const override;
    void AddRef() const override;
    void Release() const override;

    ClassID GetClass() const { return fClass; }
    int32 RefCount() const { return fRefCount.load(); }

    /// Binds an interface of this object alone to an implementation (stands in for another plug-in in
    /// tests, or adds an interface to a live object); replaces a binding not yet made.
    void AddInterface(PMIID iid, ImplementationID impl);
    /// Hides an interface of this object; an implementation already made lives on until the boss dies.
    void RemoveInterface(PMIID iid);

private:
    ~BossObject();

    struct Made
    {
        ImplementationID impl;
        IPMUnknown* object;
        ImplementationDestroyFunc destroy;
    };

    const ClassID fClass;
    mutable std::atomic<int32> fRefCount{0};
    mutable std::recursive_mutex fMutex;
    std::map<PMIID, ImplementationID> fOwnInterfaces;
    std::map<PMIID, bool> fRemoved;
    mutable std::map<PMIID, IPMUnknown*> fByInterface;
    mutable std::vector<Made> fMade;
};
