#pragma once
#include "K2Vector.h"
#include "UIDRef.h"

/// UIDs of one database, in order.
class PUBLIC_DECL UIDList
{
public:
    UIDList() = default;
    explicit UIDList(IDataBase* db) : fDataBase(db) {}
    /// A list of one object.
    explicit UIDList(const UIDRef& ref);

    IDataBase* GetDataBase() const { return fDataBase; }
    int32 Length() const { return fUIDs.Length(); }
    bool16 IsEmpty() const { return fUIDs.empty(); }
    /// The UID at an index (kInvalidUID when out of range).
    UID At(int32 index) const;
    UID operator[](int32 index) const { return At(index); }
    /// The reference of the entry at an index (gNull when out of range).
    UIDRef GetRef(int32 index) const;
    /// Index of a UID, -1 when absent.
    int32 Location(UID uid) const { return fUIDs.Location(uid); }
    bool16 Contains(UID uid) const { return Location(uid) >= 0; }

    void Append(UID uid) { fUIDs.push_back(uid); }
    /// Appends a reference's UID; a list without database takes the reference's. Returns false (and
    /// appends nothing) when the reference lies in another database.
    bool16 Append(const UIDRef& ref);
    /// Inserts before an index (appends past the end).
    void Insert(UID uid, int32 index);
    void Remove(int32 index);
    void Clear() { fUIDs.clear(); }

private:
    IDataBase* fDataBase = nullptr;
    K2Vector<UID> fUIDs;
};
