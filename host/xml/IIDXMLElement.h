#pragma once
#include "IPMUnknown.h"
#include "PMString.h"
#include "XMLIDs.h"
#include "XMLReference.h"

/// An element of a document's XML structure (kXMLElementBoss, saved with the document): a tag, child
/// elements in order, and the page item it is tagged to (none for the root and for pure structure).
class IIDXMLElement : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IIDXMLELEMENT);

    virtual XMLReference GetXMLReference() const = 0;
    virtual PMString GetTagName() const = 0;
    /// The parent element (kInvalidXMLReference for the root).
    virtual XMLReference GetParent() const = 0;
    virtual int32 GetChildCount() const = 0;
    /// The child element at an index (kInvalidXMLReference out of range).
    virtual XMLReference GetNthChild(int32 index) const = 0;
    /// The tagged page item; kInvalidUID when there is none or it was deleted.
    virtual UID GetContentItem() const = 0;

    /// Host use (commands); each marks the element changed (PreDirty).
    virtual void SetTagName(const PMString& tag) = 0;
    virtual void SetParentUID(UID parent) = 0;
    virtual void InsertChild(UID child, int32 index = -1) = 0;
    virtual void RemoveChild(UID child) = 0;
    virtual void SetContentItem(UID item) = 0;
};
