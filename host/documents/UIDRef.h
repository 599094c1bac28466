#pragma once
#include "IPMUnknown.h"
#include "UID.h"

class IDataBase;

/// A persistent object named by its database and its UID.
class PUBLIC_DECL UIDRef
{
public:
    UIDRef() = default;
    UIDRef(IDataBase* db, UID uid) : fDataBase(db), fUID(uid) {}

    IDataBase* GetDataBase() const { return fDataBase; }
    UID GetUID() const { return fUID; }
    /// True when the database is given and holds a live object of that UID.
    bool16 ExistsInDB() const;
    /// The object's interface (one reference); null when it does not exist or has no such interface.
    IPMUnknown* Instantiate(PMIID iid) const;

    /// The null reference: no database, UID 0.
    static const UIDRef gNull;

    friend bool operator==(const UIDRef& a, const UIDRef& b) { return a.fDataBase == b.fDataBase && a.fUID == b.fUID; }
    friend bool operator!=(const UIDRef& a, const UIDRef& b) { return !(a == b); }
    friend bool operator<(const UIDRef& a, const UIDRef& b)
    {
        return a.fDataBase != b.fDataBase ? a.fDataBase < b.fDataBase : a.fUID < b.fUID;
    }

private:
    IDataBase* fDataBase = nullptr;
    UID fUID;
};
