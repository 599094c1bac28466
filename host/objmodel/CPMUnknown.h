#pragma once
#include "IPMUnknown.h"

/// Marks the boss behind an interface changed (see BossObject::PreDirty).
PUBLIC_DECL void PreDirtyBoss(const IPMUnknown* face);
/// Marks one implementation of a boss changed (see BossObject::PreDirty).
PUBLIC_DECL void PreDirtyImplementation(const IPMUnknown* boss, const IPMUnknown* implementation);

/// Base of an implementation aggregated into a boss: identity and reference counting belong to the boss.
template <class Interface>
class CPMUnknown : public Interface
{
public:
    explicit CPMUnknown(IPMUnknown* boss) : fBoss(boss) {}
    virtual ~CPMUnknown() = default;
    CPMUnknown(const CPMUnknown&) = delete;
    CPMUnknown& operator=(const CPMUnknown&) = delete;

    IPMUnknown* QueryInterface(PMIID interfaceID) const override { return fBoss->QueryInterface(interfaceID); }
    void AddRef() const override { fBoss->AddRef(); }
    void Release() const override { fBoss->Release(); }

    /// Marks this object changed before one of its persistent fields changes: the boss's database records
    /// this object's state before the change for undo. The arguments are kept for the host's signature.
    void PreDirty(ImplementationID prop = ImplementationID(), bool16 allowModification = 1)
    {
        (void)prop;
        (void)allowModification;
        PreDirtyImplementation(fBoss, this);
    }

protected:
    /// The boss that aggregates this implementation.
    IPMUnknown* Boss() const { return fBoss; }

private:
    IPMUnknown* fBoss;
};
