#pragma once
#include "LayoutIDs.h"
#include "PMMatrix.h"
#include "UIDList.h"

/// A spread: pages side by side, each a kPageBoss whose geometry gives its bounds in the document's
/// coordinates; the pasteboard lies around them. Page items stay in the document's page-item tree: an
/// item lies on the page that holds the centre of its bounds, and an item whose centre lies on no page at
/// all lies on the pasteboard of the page nearest to that centre (over every spread of the document).
class ISpread : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ISPREAD);

    virtual int32 GetNumPages() const = 0;
    /// The page at an index (kInvalidUID out of range).
    virtual UID GetNthPageUID(int32 index) const = 0;
    /// The bounds of the page at an index in the document's coordinates (empty out of range).
    virtual PMRect GetPageBounds(int32 index) const = 0;

    /// Appends to items (a list on the spread's database, or one without a database) the page items that
    /// lie on the page at an index, in stacking order: the page object itself first when includePage is
    /// true; the top-level items of the document whose centre lies on the page; those on the pasteboard
    /// nearest to this page too when includePasteboard is true. With topLevelOnly false each group is
    /// followed by its members at every depth. Nothing is appended for an index out of range.
    virtual void GetItemsOnPage(int32 pageIndex, UIDList* items, bool16 includePage, bool16 includePasteboard,
                                bool16 topLevelOnly) const = 0;

    /// Host use (commands): appends a page (PreDirty).
    virtual void AppendPage(UID page) = 0;
};
