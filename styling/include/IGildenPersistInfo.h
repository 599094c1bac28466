#pragma once
#include "IPMUnknown.h"
#include "PMString.h"
#include "QvStylingID.h"

/// The package tag of a styled page item (persistent): the library's name, then the applied item's name.
/// Written only through SetGildenPersistInfoCmd.
class IGildenPersistInfo : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IGILDENPERSISTINFO);

    virtual PMString GetLibraryName() const = 0;
    /// Marks the item changed and assigns, when the name differs from the held one.
    virtual void SetLibraryName(const PMString& name) = 0;
    virtual PMString GetItemName() const = 0;
    /// Marks the item changed and assigns, when the name differs from the held one.
    virtual void SetItemName(const PMString& name) = 0;
};
