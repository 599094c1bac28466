#pragma once
#include "AttributeDataEntry.h"
#include "GildensUIID.h"
#include "IPMUnknown.h"
#include "K2Vector.h"

/// The transient entry list that the package dialog's attribute tree edits.
class IAttributeDataList : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IATTRIBUTEDATALIST);

    /// The add argument of UpdateEntry.
    static constexpr bool16 kAppend = kTrue;
    static constexpr bool16 kRemoveOnly = kFalse;

    /// Removes the first entry with the entry's code, then appends the entry when add is true.
    virtual void UpdateEntry(const AttributeDataEntry& entry, bool16 add) = 0;
    virtual int32 CountEntries() const = 0;
    virtual void SetEntries(const K2Vector<AttributeDataEntry>& entries) = 0;
    virtual K2Vector<AttributeDataEntry> GetEntries() const = 0;
    virtual void ClearEntries() = 0;
};
