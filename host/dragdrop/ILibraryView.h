#pragma once
#include "DragDropIDs.h"
#include "K2Vector.h"
#include "LibraryIDs.h"

class ILibrary;

/// A library panel: the library it shows and the items selected in it, in selection order.
class ILibraryView : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ILIBRARYVIEW);

    /// The library shown (one reference), or null.
    virtual ILibrary* QueryLibrary() const = 0;
    virtual void SetLibrary(ILibrary* library) = 0;
    /// The selected items that are still in the library, in selection order.
    virtual K2Vector<LibraryAssetID> GetSelectedItems() const = 0;
    /// Selects the items (IDs the library does not hold are left out).
    virtual void Select(const K2Vector<LibraryAssetID>& ids) = 0;
};
