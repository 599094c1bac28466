#pragma once
#include "IPMUnknown.h"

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

protected:
    /// The boss that aggregates this implementation.
    IPMUnknown* Boss() const { return fBoss; }

private:
    IPMUnknown* fBoss;
};
