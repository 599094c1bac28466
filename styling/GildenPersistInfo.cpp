/*
 * Stores a page item's package tag as two strings, library name then item name, saved with the
 * document. Each setter returns without change when the new name is not different from the current
 * one. Otherwise it calls PreDirty before assigning, so only a real change marks the object
 * changed. ReadWrite streams both names in one fixed order, which reading and writing share.
 */
#include "IGildenPersistInfo.h"

#include "CPMUnknown.h"
#include "IPMStream.h"
#include "ImplementationFactory.h"

/// The package tag of a page item, saved with the document: library name, then item name.
class GildenPersistInfo : public CPMUnknown<IGildenPersistInfo>
{
public:
    explicit GildenPersistInfo(IPMUnknown* boss) : CPMUnknown<IGildenPersistInfo>(boss) {}

    PMString GetLibraryName() const override { return fLibraryName; }
    void SetLibraryName(const PMString& name) override
    {
        if (!(name != fLibraryName))
            return;
        // Called before the assignment, while the old value still stands, and only once a change
        // is certain.
        PreDirty();
        fLibraryName = name;
    }
    PMString GetItemName() const override { return fItemName; }
    void SetItemName(const PMString& name) override
    {
        if (!(name != fItemName))
            return;
        PreDirty();
        fItemName = name;
    }

    void ReadWrite(IPMStream* stream, ImplementationID)
    {
        // Library name first, item name second: reading uses the same order as writing, so
        // swapping these lines would read saved names into the wrong fields.
        fLibraryName.ReadWrite(stream);
        fItemName.ReadWrite(stream);
    }

private:
    PMString fLibraryName;
    PMString fItemName;
};

CREATE_PERSIST_PMINTERFACE(GildenPersistInfo, kGildenPersistInfoImpl);
