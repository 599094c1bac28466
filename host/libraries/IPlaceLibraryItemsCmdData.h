#pragma once
#include "K2Vector.h"
#include "LibraryIDs.h"

class ILibrary;

/// Data of the place command: the library (borrowed: it must outlive the processing) and the items.
/// The command's item list names the parent to place under; after the command it names the copies.
class IPlaceLibraryItemsCmdData : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IPLACELIBRARYITEMSCMDDATA);
    virtual void Set(ILibrary* library, const K2Vector<LibraryAssetID>& ids) = 0;
    virtual ILibrary* GetLibrary() const = 0;
    virtual K2Vector<LibraryAssetID> GetItemIDs() const = 0;
};
