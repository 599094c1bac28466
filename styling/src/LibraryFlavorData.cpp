#include "LibraryFlavorData.h"

#include "CPMUnknown.h"
#include "ILibraryMetaData.h"
#include "IQvGildenFlavorSwitch.h"
#include "ISession.h"
#include "ImplementationFactory.h"
#include "InterfacePtr.h"

namespace {
const PMString gKey("QvFlavorType", PMString::kDontTranslateDuringCall);
const PMString gPackage("QvGildensFlavor", PMString::kDontTranslateDuringCall);
const PMString gPageItem("QvPageItemFlavor", PMString::kDontTranslateDuringCall);
} // namespace

namespace GildensFlavorTexts {
const PMString& Key()
{
    return gKey;
}
const PMString& PackageValue()
{
    return gPackage;
}
const PMString& PageItemValue()
{
    return gPageItem;
}
} // namespace GildensFlavorTexts

/// The flavor of a library or library item, kept in its metadata: the package flavor while the session's
/// switch is on and the metadata marks a package, else the page-item flavor.
class LibraryFlavorData : public CPMUnknown<IFlavorData>
{
public:
    explicit LibraryFlavorData(IPMUnknown* boss) : CPMUnknown<IFlavorData>(boss) {}

    void SetFlavor(PMFlavor flavor) override
    {
        InterfacePtr<ILibraryMetaData> meta(this, PMIID(IID_ILIBRARYMETADATA));
        if (meta)
            meta->SetValue(gKey, flavor == kGildensFlavor ? gPackage : gPageItem);
    }
    PMFlavor GetFlavor() const override
    {
        InterfacePtr<IQvGildenFlavorSwitch> on(QueryGildenFlavorSwitch());
        if (!on || !on->GetBool())
            return kPageItemFlavor;
        InterfacePtr<ILibraryMetaData> meta(this, PMIID(IID_ILIBRARYMETADATA));
        PMString value, type;
        if (meta && meta->GetValue(gKey, value, type) && value.Compare(kTrue, gPackage) == 0)
            return kGildensFlavor;
        return kPageItemFlavor;
    }
    int32 CountOtherFlavors() const override { return 0; }
};

CREATE_PMINTERFACE(LibraryFlavorData, kGildensFlavorDataImpl);
