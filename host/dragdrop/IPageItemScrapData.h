#pragma once
#include "DragDropIDs.h"
#include "UIDList.h"

/// The page items of a page-item handler (or of a drag source of page items).
class IPageItemScrapData : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IPAGEITEMSCRAPDATA);

    /// A new list of the items (the caller deletes it); null when there are none.
    virtual UIDList* CreateUIDList() const = 0;
    virtual void SetItems(const UIDList& items) = 0;
    virtual void Clear() = 0;
};
