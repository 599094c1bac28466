/*
 * Implements UIDRef's database lookups and UIDList's out-of-line members. Each of them answers a
 * missing database or an out-of-range index with false, null, gNull or kInvalidUID, or by doing
 * nothing, rather than failing.
 */
#include "UIDRef.h"

#include "IDataBase.h"
#include "UIDList.h"

const UIDRef UIDRef::gNull;

bool16 UIDRef::ExistsInDB() const
{
    return fDataBase && fDataBase->IsValidUID(fUID);
}

IPMUnknown* UIDRef::Instantiate(PMIID iid) const
{
    return fDataBase ? fDataBase->Instantiate(fUID, iid) : nullptr;
}

bool16 IsValidUID(const IDataBase* db, UID uid)
{
    return db && db->IsValidUID(uid);
}

UIDList::UIDList(const UIDRef& ref) : fDataBase(ref.GetDataBase())
{
    fUIDs.push_back(ref.GetUID());
}

UID UIDList::At(int32 index) const
{
    return index >= 0 && index < Length() ? fUIDs[static_cast<size_t>(index)] : kInvalidUID;
}

UIDRef UIDList::GetRef(int32 index) const
{
    return index >= 0 && index < Length() ? UIDRef(fDataBase, fUIDs[static_cast<size_t>(index)]) : UIDRef::gNull;
}

bool16 UIDList::Append(const UIDRef& ref)
{
    // An empty list without a database adopts the reference's database. A list that holds UIDs but
    // no database then accepts only references that have no database either.
    if (!fDataBase && fUIDs.empty())
        fDataBase = ref.GetDataBase();
    if (ref.GetDataBase() != fDataBase)
        return kFalse;
    fUIDs.push_back(ref.GetUID());
    return kTrue;
}

void UIDList::Insert(UID uid, int32 index)
{
    // Out-of-range indexes append: on a list of 2, both -1 and 5 insert at index 2.
    if (index < 0 || index > Length())
        index = Length();
    fUIDs.insert(fUIDs.begin() + index, uid);
}

void UIDList::Remove(int32 index)
{
    if (index >= 0 && index < Length())
        fUIDs.erase(fUIDs.begin() + index);
}
