#pragma once
#include "LibraryIDs.h"
#include "UID.h"

/// The items of a library, in the order they were added.
class ILibraryItems : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ILIBRARYITEMS);

    virtual int32 CountItems() const = 0;
    /// The ID of the item at an index (kInvalidLibraryAssetID out of range).
    virtual LibraryAssetID GetNthItemID(int32 index) const = 0;
    /// The UID of an item's object in the library's database (kInvalidUID when there is no such item).
    virtual UID GetItemUID(LibraryAssetID id) const = 0;
    /// The item's object (kLibraryAssetBoss, one reference), or null.
    virtual IPMUnknown* QueryItem(LibraryAssetID id) const = 0;

    /// Tells the library that an item object (of this library) was changed, its name too when nameChanged:
    /// the library is saved to its file. kLibraryAssetNotFoundError for an item of another library,
    /// kLibraryReadOnlyError for a read-only library. flags are kept for the host's signature.
    virtual ErrorCode UpdateItem(IPMUnknown* item, bool16 nameChanged, int32 flags) = 0;

    /// Host use: lists a new item object under the next free ID and returns the ID.
    virtual LibraryAssetID AddItem(UID asset) = 0;
    /// Host use: unlists an item; false when there is none.
    virtual bool16 RemoveItem(LibraryAssetID id) = 0;
};
