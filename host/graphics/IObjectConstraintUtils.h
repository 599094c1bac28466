#pragma once
#include "GraphicIDs.h"
#include "K2Vector.h"
#include "UIDList.h"

/// The constraints of a page item (on page items): see IObjectConstraintUtils.
class IObjectConstraints : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IOBJECTCONSTRAINTS);
    virtual K2Vector<int32> Get() const = 0;
    /// Host use.
    virtual void Set(const K2Vector<int32>& constraints) = 0;
};

/// The constraints of page items when their parent changes size (on the utilities boss): six values, for
/// the left, top, right and bottom edges and the width and height, each 0 (flexible) or 1 (fixed).
class IObjectConstraintUtils : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IOBJECTCONSTRAINTUTILS);
    enum { kConstraintCount = 6 };
    virtual ErrorCode GetConstraints(const UIDRef& item, K2Vector<int32>& out) const = 0;
    /// Sets the constraints directly (run it inside a command to make it undoable); kGraphicAttrError for a
    /// list of another length or another value than 0 or 1, or an item without constraints.
    virtual ErrorCode SetConstraints(const K2Vector<int32>& constraints, const UIDList& items) const = 0;
};
