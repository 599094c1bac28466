#pragma once
#include "PMMatrix.h"
#include "PageItemIDs.h"
#include "UIDList.h"
#include "GraphicIDs.h"

/// Bounds and sizes of page items (on the utilities boss). Bounds are in the items' parents' coordinates.
class IGeometryUtils : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IGEOMETRYUTILS);
    enum : int32 { kDirect = 0, kAsCommand = 2 };

    /// The item's bounds (its path bounds under its inner-to-parent matrix); false without geometry.
    virtual bool16 GetBounds(const UIDRef& item, PMRect* bounds) const = 0;
    /// Gives every item the bounds: an unrotated, unsheared item gets new path bounds, another one is
    /// scaled about its centre to the new size and moved to the new centre. kGraphicAttrError for bounds
    /// or an item of zero or no size, or an item without geometry; nothing changes then.
    virtual ErrorCode ResizeItems(const UIDList& items, const PMRect& bounds, int32 how) const = 0;
    /// Appends a matrix (parent coordinates) to every item's own.
    virtual ErrorCode TransformItems(const UIDList& items, const PMMatrix& matrix, int32 how) const = 0;
};
