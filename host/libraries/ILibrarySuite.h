#pragma once
#include "K2Vector.h"
#include "LibraryIDs.h"
#include "UIDList.h"

class IControlView;
class ILibrary;

/// Placing library items into the document of a view: copies of the items' page items go onto the top
/// of the document's page-item tree, as one undo step. The suite lies on the abstract selection
/// (ISelectionUtils::QuerySuite). The host is headless: the front document takes the place of the view's.
class ILibrarySuite : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ILIBRARYSUITE);

    /// True when there is a document to place into, every ID names an item of the library, and no text (a
    /// caret or a range) is selected in a story locked against insertion.
    virtual bool16 CanPlaceLibraryItems(const K2Vector<LibraryAssetID>& ids, ILibrary* library,
                                        IControlView* view) const = 0;
    /// Places the items; the placed top-level copies are appended to placed. 0 on success.
    virtual ErrorCode DoPlaceLibraryItems(const K2Vector<LibraryAssetID>& ids, ILibrary* library,
                                          UIDList& placed, IControlView* view) = 0;
};
