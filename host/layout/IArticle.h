#pragma once
#include "IPMUnknown.h"
#include "LayoutIDs.h"
#include "PMString.h"
#include "UID.h"

/// An article of a document (kArticleBoss, saved with the document): a name and page items in reading
/// order. A page item may belong to several articles. Members deleted since they were added are not
/// reported (they are reported again when an undo brings them back).
class IArticle : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IARTICLE);

    virtual PMString GetName() const = 0;
    virtual int32 GetMemberCount() const = 0;
    /// The member at an index (kInvalidUID out of range).
    virtual UID GetNthMemberUID(int32 index) const = 0;

    /// Host use (commands); each marks the article changed (PreDirty) when it changes it.
    virtual void SetName(const PMString& name) = 0;
    /// Appends a member that is not one yet.
    virtual void AddMember(UID item) = 0;
    virtual void RemoveMember(UID item) = 0;
};
