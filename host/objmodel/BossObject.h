#pragma once
#include "FactoryTypes.h"

#include <atomic>
#include <map>
#include <mutex>
#include <vector>

class BossObject;

/// Asking any interface of a boss for this ID gives the BossObject itself (host use only).
enum : uint32 { IID_IBOSSOBJECT = 0x4F };

/// The keeper of bosses that live in a database: told when a boss makes a persistent implementation and
/// before a boss changes (PreDirty).
class PUBLIC_DECL IBossOwner
{
public:
    /// A persistent implementation (one with a read/write function) was just made on the boss.
    virtual void ImplementationMade(BossObject* boss, ImplementationID impl, IPMUnknown* object) = 0;
    /// The boss is about to change (its PreDirty): only its implementation impl, or any part of it when
    /// impl is invalid.
    virtual void BossWillChange(BossObject* boss, ImplementationID impl) = 0;

protected:
    ~IBossOwner() = default;
};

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

    /// The database keeper of this boss and its UID there (null and 0 for a boss outside any database).
    void SetOwner(IBossOwner* owner, uint32 uid);
    IBossOwner* GetOwner() const { return fOwner; }
    uint32 GetOwnerUID() const { return fOwnerUID; }
    /// True when the boss belonged to a database and no longer does: the database was closed, or undo took
    /// the object back. Such a boss is a stale object; nothing should be asked of it or done to it.
    bool IsDetached() const { return fLeftOwner; }

    /// Marks the boss changed: counts the call and tells the owner first, so that it can record the state
    /// before the change. Given one of the boss's implementations, only that one is about to change.
    void PreDirty(const IPMUnknown* implementation = nullptr);
    /// Number of PreDirty calls the boss has had.
    int32 PreDirtyCount() const { return fPreDirtyCount.load(); }

    /// The implementations made so far, in creation order.
    std::vector<std::pair<ImplementationID, IPMUnknown*>> MadeImplementations() const;

    /// The boss of any of its interfaces (borrowed); null for an object that is no BossObject.
    static BossObject* FromInterface(const IPMUnknown* face);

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
    /// The object answering each interface asked for so far, sorted by interface: a boss answers a
    /// handful, and one block keeps a lookup within a cache line or two.
    mutable std::vector<std::pair<PMIID, IPMUnknown*>> fByInterface;
    mutable std::vector<Made> fMade;
    IBossOwner* fOwner = nullptr;
    uint32 fOwnerUID = 0;
    bool fLeftOwner = false;
    std::atomic<int32> fPreDirtyCount{0};
};

/// PreDirty of the boss behind an interface (nothing for an object that is no BossObject).
PUBLIC_DECL void PreDirtyBoss(const IPMUnknown* face);
/// PreDirty of a boss for one of its implementations.
PUBLIC_DECL void PreDirtyImplementation(const IPMUnknown* boss, const IPMUnknown* implementation);
/// Number of PreDirty calls of the boss behind an interface (0 for an object that is no BossObject).
PUBLIC_DECL int32 GetPreDirtyCount(const IPMUnknown* face);
