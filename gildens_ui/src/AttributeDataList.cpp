/*
 * Keeps the package dialog's entries as an in-memory vector. UpdateEntry removes the first entry
 * with a code and can append the new one, while SetEntries, GetEntries and ClearEntries replace,
 * copy out or empty the whole list.
 */
#include "CPMUnknown.h"
#include "IAttributeDataList.h"
#include "ImplementationFactory.h"

#include <algorithm>

/// The package dialog's working list of entries; nothing persistent.
class AttributeDataList : public CPMUnknown<IAttributeDataList>
{
public:
    explicit AttributeDataList(IPMUnknown* boss) : CPMUnknown<IAttributeDataList>(boss) {}

    void UpdateEntry(const AttributeDataEntry& entry, bool16 add) override
    {
        // Copied first because erasing from fEntries would invalidate a reference into it.
        const AttributeDataEntry kept = entry; // the entry may be one of the list's own
        auto it = std::find_if(fEntries.begin(), fEntries.end(),
                               [&kept](const AttributeDataEntry& e) { return e.code == kept.code; });
        // Only the first entry with the code is removed; duplicates brought in by SetEntries stay.
        if (it != fEntries.end())
            fEntries.erase(it);
        // Re-adding appends, so an updated code moves to the end of the list.
        if (add)
            fEntries.push_back(kept);
    }
    int32 CountEntries() const override { return fEntries.Length(); }
    void SetEntries(const K2Vector<AttributeDataEntry>& entries) override
    {
        // Skips self-assignment when handed the list's own vector.
        if (&entries != &fEntries)
            fEntries = entries;
    }
    K2Vector<AttributeDataEntry> GetEntries() const override { return fEntries; }
    void ClearEntries() override { fEntries.clear(); }

private:
    K2Vector<AttributeDataEntry> fEntries;
};

CREATE_PMINTERFACE(AttributeDataList, kAttributeDataListImpl);
