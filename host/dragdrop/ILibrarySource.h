#pragma once
#include "DragDropIDs.h"
#include "K2Vector.h"
#include "LibraryIDs.h"

class ILibrary;

/// The library items a library handler carries and the library they come from.
class ILibrarySource : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ILIBRARYSOURCE);

    virtual K2Vector<LibraryAssetID> GetItemIDs() const = 0;
    /// The source library's object (its root, with ILibrary; one reference), or null.
    virtual IPMUnknown* QuerySourceLibrary() const = 0;
    /// Holds a reference to the library until cleared.
    virtual void Set(ILibrary* library, const K2Vector<LibraryAssetID>& ids) = 0;
    virtual void Clear() = 0;
};
