#pragma once
#include "IPMUnknown.h"
#include "PMString.h"
#include "UIDRef.h"
#include "XMLIDs.h"
#include "XMLReference.h"

/// Finding and tagging the XML elements of page items (on the utilities boss).
class IXMLUtils : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IXMLUTILS);

    enum : int32 {
        /// The item's own element only.
        kItemOnly = 0,
        /// Also the element of the item's content (the multi-column or image item of a frame).
        kIncludeContent = 1,
    };
    /// The element tagged to a page item (one reference), or null when it has none.
    virtual IIDXMLElement* QueryElement(const UIDRef& item, int32 flags = kItemOnly) const = 0;
    /// Tags a page item with a new element under a parent (the document's root element, made when missing,
    /// for kInvalidXMLReference) with the tag command: one undo step. kInvalidXMLReference (nothing changes)
    /// for an empty tag, a page item that is tagged already, or a parent of another database.
    virtual XMLReference TagItem(const UIDRef& item, const PMString& tag,
                                 const XMLReference& parent = XMLReference()) const = 0;
};
