#pragma once
#include "LibraryIDs.h"
#include "UIDList.h"

/// A library item: its ID, the library that holds it and the page items it holds (the children of its
/// hierarchy, in the library's database).
class ILibraryAsset : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ILIBRARYASSET);

    virtual LibraryAssetID GetID() const = 0;
    /// The object that holds the item: the library's root, with ILibrary and ILibraryItems (one reference).
    virtual IPMUnknown* QueryHolder() const = 0;
    virtual UIDList GetPageItems() const = 0;
    /// Whether the item may be changed: its library is open and not read-only.
    virtual bool16 IsEditable() const = 0;
    /// Marks the item changed (before the caller changes its data).
    virtual void Changed() = 0;
    /// Host use.
    virtual void SetID(LibraryAssetID id) = 0;
};
