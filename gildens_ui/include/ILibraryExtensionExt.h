#pragma once
#include "GildensUIID.h"
#include "IPMUnknown.h"
#include "VirtualKey.h"

/// The shortcut of a library item's package in the host's key form (persistent, beside ILibraryExtension),
/// with the flag that says the old keypad form has not been converted yet (set on an item saved before
/// this data existed).
class ILibraryExtensionExt : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ILIBRARYEXTENSIONEXT);

    /// The upgrade flag as stored: 1 asks for the conversion, 0 says it is done; another value is not
    /// understood, and the item is then read converted without being changed.
    virtual bool16 NeedsKeyUpgrade() const = 0;
    /// Stores the host key and clears the upgrade flag.
    virtual void SetKey(int32 hostKey) = 0;
    virtual int32 GetKey() const = 0;
    virtual VirtualKey GetVirtualKey() const = 0;
    /// Takes over another object's host key (which clears this object's flag); nothing for null or this.
    virtual void CopyFrom(const ILibraryExtensionExt* other) = 0;
};
