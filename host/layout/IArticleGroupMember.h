#pragma once
#include "IPMUnknown.h"
#include "LayoutIDs.h"
#include "UID.h"

/// An article member that has members of its own: a group, whose members are its children in the page-item
/// tree (on kGroupItemBoss).
class IArticleGroupMember : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IARTICLEGROUPMEMBER);

    virtual int32 GetChildCount() const = 0;
    /// The member at an index (kInvalidUID out of range).
    virtual UID GetNthChildUID(int32 index) const = 0;
};
