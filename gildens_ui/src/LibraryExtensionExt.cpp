#include "CPMUnknown.h"
#include "ILibraryExtensionExt.h"
#include "IPMStream.h"
#include "ImplementationFactory.h"

/// The host-key form of a library item's shortcut. A new object (an item saved before this data existed
/// reads as one) asks for the conversion of the old form. The upgrade flag is kept as stored: a value other
/// than 0 and 1 (from a later version, or damaged) is given as it is and written back unchanged.
class LibraryExtensionExt : public CPMUnknown<ILibraryExtensionExt>
{
public:
    explicit LibraryExtensionExt(IPMUnknown* boss) : CPMUnknown<ILibraryExtensionExt>(boss) {}

    bool16 NeedsKeyUpgrade() const override { return fFlag; }
    void SetKey(int32 hostKey) override
    {
        PreDirty();
        fKey = hostKey;
        fFlag = kFalse;
    }
    int32 GetKey() const override { return fKey; }
    VirtualKey GetVirtualKey() const override { return VirtualKey(static_cast<uint32>(fKey)); }
    void CopyFrom(const ILibraryExtensionExt* other) override
    {
        if (!other || other == this)
            return;
        const int32 key = other->GetKey();
        PreDirty();
        SetKey(key);
    }

    /// A version (written as 1, read and not used), the upgrade flag and the host key. A record that ends
    /// early is refused: the object keeps what it held.
    void ReadWrite(IPMStream* s, ImplementationID)
    {
        int16 version = 1;
        bool16 flag = fFlag;
        int32 key = fKey;
        s->XferInt16(version);
        s->XferBool(flag);
        s->XferInt32(key);
        if (s->IsReading() && s->GetStreamState() == IPMStream::kGood) {
            fFlag = flag;
            fKey = key;
        }
    }

private:
    bool16 fFlag = kTrue;
    int32 fKey = 0;
};

CREATE_PERSIST_PMINTERFACE(LibraryExtensionExt, kLibraryExtensionExtImpl);
