#pragma once
#include "K2Vector.h"
#include "PMMatrix.h"
#include "PageItemIDs.h"
#include "UIDList.h"

/// Rotation, shear and transformation of page items about a reference point (on the utilities boss).
///
/// An item's inner-to-parent matrix is read as scale, then shear, then rotation, then a move. Its
/// rotation angle A and shear angle S (degrees) are those for which that rotation is PMMatrix::Rotate(-A)
/// and that shear PMMatrix::SkewHorizontal(-S): a transform value made with Rotate(-A) (or
/// SkewHorizontal(-S)) and set as absolute gives an item the angle A (or S).
class ITransformUtils : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ITRANSFORMUTILS);

    /// Where the transform's matrices and points are given: kParentSpace (the items' parents'
    /// coordinates) is the one this host knows.
    struct CoordinateSpace
    {
        int32 kind = kParentSpace;
        PMMatrix matrix;
    };
    enum : int32 { kParentSpace = 0 };

    /// How a transform is made. The reference point and the move are in the coordinate space (its matrix
    /// applied first); with moveContent 0 a frame's content items keep their place on the page.
    struct Params
    {
        int32 boundsKind = 0;
        PMMatrix pasteboardMatrix;
        int32 strokeKind = 0;
        int32 moveContent = 1;
        PMPoint referencePoint;
        PMPoint move;
        int64 flags = 0;
    };

    /// What a transform does: kRelative appends the matrix about the reference point; kAbsolute sets the
    /// parts the mask names (kSetShear, kSetRotation) to those of the matrix, about the reference point.
    struct Value
    {
        PMMatrix matrix;
        int32 mode = kRelative;
        int32 mask = 0;
    };
    enum : int32 { kRelative = 0, kAbsolute = 1 };
    enum : int32 { kSetShear = 2, kSetRotation = 4 };
    /// How the change is made: kDirect changes the items at once (inside a command of the caller's);
    /// kAsCommand processes the undoable geometry command.
    enum : int32 { kDirect = 0, kAsCommand = 2 };

    /// The angles of the items, one per item in list order (0 for an item without geometry).
    virtual void GetRotationAngles(const UIDList& items, K2Vector<PMReal>& angles) const = 0;
    virtual void GetShearAngles(const UIDList& items, K2Vector<PMReal>& angles) const = 0;
    /// Transforms every item (all about the same reference point); kGraphicAttrError for an item without
    /// geometry, a singular matrix or an unknown space or mode. Nothing changes on error.
    virtual ErrorCode TransformItems(const UIDList& items, const CoordinateSpace& space, const Params& params,
                                     const Value& value, int32 how) const = 0;

    /// The kind of an item's inner-to-parent matrix: 0 identity, 1 a move only, 2 a scale, 3 a rotation,
    /// 4 a rotation and a scale, 5 a mirror, 6 a shear, 7 a rotation and a shear, 8 a mirror and a rotation,
    /// 9 anything else (a mirror with a shear); -1 without geometry.
    virtual int32 GetTransformClass(const UIDRef& item) const = 0;
    /// Gives an item the scale, shear and rotation of another's matrix, its path bounds' centre staying in
    /// place.
    virtual ErrorCode CopyTransform(const UIDRef& from, const UIDRef& to, int32 how) const = 0;
};
