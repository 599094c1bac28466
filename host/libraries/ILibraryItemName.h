#pragma once
#include "LibraryIDs.h"
#include "PMString.h"

/// A library item's name.
class ILibraryItemName : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ILIBRARYITEMNAME);
    virtual PMString GetName() const = 0;
    /// Marks the item changed when the name differs.
    virtual void SetName(const PMString& name) = 0;
};
