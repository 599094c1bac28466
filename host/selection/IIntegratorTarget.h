#pragma once
#include "IPMUnknown.h"
#include "SelectionIDs.h"

#include <vector>

/// Interfaces of concrete selection parts, each holding one reference, released when the list goes.
class ConcretePartList
{
public:
    ConcretePartList() = default;
    ~ConcretePartList()
    {
        for (IPMUnknown* part : fParts)
            part->Release();
    }
    ConcretePartList(const ConcretePartList&) = delete;
    ConcretePartList& operator=(const ConcretePartList&) = delete;

    /// Takes over one reference of a part (null is ignored).
    void Add(IPMUnknown* part)
    {
        if (part)
            fParts.push_back(part);
    }
    int32 Length() const { return static_cast<int32>(fParts.size()); }
    bool IsEmpty() const { return fParts.empty(); }
    /// The part at an index (borrowed).
    IPMUnknown* operator[](int32 index) const { return fParts[static_cast<size_t>(index)]; }

private:
    std::vector<IPMUnknown*> fParts;
};

/// The concrete parts of the current selection, on the abstract-selection boss: the abstract part of a
/// suite asks it for the concrete parts that carry the suite and calls them.
class IIntegratorTarget : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IINTEGRATORTARGET);

    /// A new list (the caller deletes it) of the interface on every concrete selection of the current
    /// selection that carries it, in the selection's order; empty when nothing is selected.
    virtual ConcretePartList* GetTargets(PMIID iid) const = 0;
};
