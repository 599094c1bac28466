/*
 * Keeps the flavor of a library or library item as a decimal string in its metadata under one key,
 * and stores the default flavor as no entry at all. SetFlavor writes or removes that entry, and
 * GetFlavor parses it back, falling back to kPageItemFlavor. RegisterFlavorData binds the
 * implementation to both library bosses at host start.
 */
#include "CPMUnknown.h"
#include "HostFactories.h"
#include "HostStartHooks.h"
#include "IFlavorData.h"
#include "ILibraryMetaData.h"
#include "InterfacePtr.h"

namespace {

/// The metadata key under which the host keeps an object's flavor (a decimal number).
const char* const kFlavorKey = "PMFlavor";

/// The flavor of a library or library item, kept in the object's metadata.
class LibraryFlavorData : public CPMUnknown<IFlavorData>
{
public:
    explicit LibraryFlavorData(IPMUnknown* boss) : CPMUnknown<IFlavorData>(boss) {}

    void SetFlavor(PMFlavor flavor) override
    {
        InterfacePtr<ILibraryMetaData> meta(this, PMIID(IID_ILIBRARYMETADATA));
        // Without metadata the flavor cannot be kept, so the call does nothing.
        if (!meta)
            return;
        if (flavor == kPageItemFlavor) {
            meta->RemoveValue(PMString(kFlavorKey)); // the default needs no entry
            return;
        }
        PMString number;
        number.AppendNumber(flavor);
        meta->SetValue(PMString(kFlavorKey), number);
    }

    PMFlavor GetFlavor() const override
    {
        InterfacePtr<ILibraryMetaData> meta(this, PMIID(IID_ILIBRARYMETADATA));
        PMString value, type;
        if (!meta || !meta->GetValue(PMString(kFlavorKey), value, type))
            return kPageItemFlavor;
        int32 error = 0;
        const int32 n = value.GetAsNumber(&error);
        // A value that fails to parse, or lies outside 0 to 0xFFFF and so cannot fit a PMFlavor,
        // reads as the default.
        return error == PMString::kNoError && n >= 0 && n <= 0xFFFF ? static_cast<PMFlavor>(n) : kPageItemFlavor;
    }

    // Offers no flavors beyond the one GetFlavor returns.
    int32 CountOtherFlavors() const override { return 0; }
};

void RegisterFlavorData()
{
    HostFactories::Register<LibraryFlavorData>(kLibraryFlavorDataImpl);
    ObjectModel& om = ObjectModel::Instance();
    om.AddInterfaceToClass(ClassID(kLibraryBoss), PMIID(IID_IFLAVORDATA), ImplementationID(kLibraryFlavorDataImpl));
    om.AddInterfaceToClass(ClassID(kLibraryAssetBoss), PMIID(IID_IFLAVORDATA),
                           ImplementationID(kLibraryFlavorDataImpl));
}

const bool gHooked = HostStartHooks::Add(&RegisterFlavorData);

} // namespace
