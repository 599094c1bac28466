#pragma once
#include "LibraryIDs.h"
#include "UIIDs.h"

class ILibrary;

/// What a row of a library panel shows: one item of the panel's library.
class PUBLIC_DECL LibraryItemRecord
{
public:
    LibraryItemRecord(IPMUnknown* panel, LibraryAssetID id) : fPanel(panel), fID(id) {}

    LibraryAssetID GetID() const { return fID; }
    /// The item's object (one reference) while the panel's library is open and holds it, else null.
    IPMUnknown* QueryObject() const;

private:
    IPMUnknown* fPanel; // the panel holds the row that holds the record
    LibraryAssetID fID;
};

/// The item of a row of a library panel's item list.
class ILibraryItemRow : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ILIBRARYITEMROW);

    /// The row's item record (borrowed), null for a row without an item.
    virtual const LibraryItemRecord* GetItemRecord() const = 0;
    /// Host use: the panel and the item.
    virtual void SetItem(IPMUnknown* panel, LibraryAssetID id) = 0;
};
