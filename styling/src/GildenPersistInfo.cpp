#include "IGildenPersistInfo.h"

#include "CPMUnknown.h"
#include "IPMStream.h"
#include "ImplementationFactory.h"
#include "KeptState.h"

#include <memory>

/// The package tag of a page item, saved with the document: library name, then item name. The names are
/// shared until they change, so that undo keeps them (IKeptState) without writing them out: a command that
/// changes the item in another way costs the same for a name of any length.
class GildenPersistInfo : public CPMUnknown<IGildenPersistInfo>, public IKeptState
{
public:
    explicit GildenPersistInfo(IPMUnknown* boss) : CPMUnknown<IGildenPersistInfo>(boss), fNames(std::make_shared<const Names>())
    {
    }

    PMString GetLibraryName() const override { return fNames->library; }
    void SetLibraryName(const PMString& name) override
    {
        if (!(name != fNames->library))
            return;
        PreDirty();
        fNames = std::make_shared<const Names>(Names{name, fNames->item});
    }
    PMString GetItemName() const override { return fNames->item; }
    void SetItemName(const PMString& name) override
    {
        if (!(name != fNames->item))
            return;
        PreDirty();
        fNames = std::make_shared<const Names>(Names{fNames->library, name});
    }

    std::shared_ptr<const void> KeepState() const override { return fNames; }
    void PutState(const std::shared_ptr<const void>& kept) override
    {
        fNames = std::static_pointer_cast<const Names>(kept);
    }

    void ReadWrite(IPMStream* stream, ImplementationID)
    {
        Names names = *fNames;
        names.library.ReadWrite(stream);
        names.item.ReadWrite(stream);
        if (!stream->IsWriting())
            fNames = std::make_shared<const Names>(std::move(names));
    }

private:
    struct Names
    {
        PMString library;
        PMString item;
    };
    std::shared_ptr<const Names> fNames;
};

CREATE_PERSIST_PMINTERFACE(GildenPersistInfo, kGildenPersistInfoImpl);
