#pragma once
#include "PMMatrix.h"
#include "PageItemIDs.h"
#include "IPMUnknown.h"

/// The shape and place of a page item: its path bounds in its own (inner) coordinates and the matrix that
/// takes inner coordinates into its parent's. A group's path bounds are those of its children.
class IGeometry : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IGEOMETRY);

    virtual PMRect GetPathBoundingBox() const = 0;
    virtual PMMatrix GetInnerToParentMatrix() const = 0;
    /// Inner coordinates into the top of the tree (the document's coordinates).
    virtual PMMatrix GetInnerToRootMatrix() const = 0;
    /// The axis-aligned box of the path bounds under inner-to-parent followed by the given matrix.
    virtual PMRect GetBoundingBox(const PMMatrix& parentToOther = PMMatrix()) const = 0;
    /// The bounds in the document's coordinates.
    virtual PMRect GetRootBoundingBox() const = 0;

    /// Host use (commands): these change the item (PreDirty).
    virtual void SetPathBoundingBox(const PMRect& r) = 0;
    virtual void SetInnerToParentMatrix(const PMMatrix& m) = 0;
};
