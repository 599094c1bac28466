/*
 * Computes and writes new geometry for items. Each writing operation checks its input, builds a
 * list of Change records (a new inner-to-parent matrix and, when needed, a new path box) for the
 * items and, when needed, their content children, then passes the whole list to Apply. Apply
 * writes the list either directly or through one SetGeometryCmd. Matrices are read and rebuilt
 * through MatrixParts, so an absolute rotation or shear can replace one part of an item's
 * transform and keep the others. The reference point is stored in the session workspace, and the
 * suite and utilities turn its 0–8 position into a point on the items' bounds.
 */
#include "CmdUtils.h"
#include "Command.h"
#include "DocumentIDs.h"
#include "DocumentUtils.h"
#include "ErrorUtils.h"
#include "HostFactories.h"
#include "HostStartHooks.h"
#include "IGeometry.h"
#include "IGeometryUtils.h"
#include "IHierarchy.h"
#include "IPMStream.h"
#include "IReferencePoint.h"
#include "ITransformUtils.h"
#include "InterfacePtr.h"
#include "ObjectModel.h"
#include "SelectionIDs.h"
#include "PersistUtils.h"

#include <cmath>
#include <vector>

namespace {

constexpr PMReal kPi = 3.141592653589793;
// Tolerance below which lengths, scale deviations and angles count as zero in the decomposition,
// the classification and the resize checks.
constexpr PMReal kEps = 1e-9;

/// A matrix read as scale (sx, sy), then shear (theta), then rotation (phi), then a move; angles are
/// PMMatrix's, in degrees.
struct MatrixParts
{
    // The defaults are the identity, which Angles reports for an item without geometry.
    PMReal sx = 1, sy = 1, theta = 0, phi = 0, tx = 0, ty = 0;
};

// Takes sx as the length of the first row (A, B) and phi from that row's direction, then removes
// the rotation from the second row to read sy and the shear. For example (2, 0, 0, 3, 5, 7) gives
// sx 2, phi 0, sy 3, theta 0 and a move of (5, 7), while (1, 0, 0, -1, 0, 0) gives sy -1. sx is
// never negative, so a mirror shows as a negative sy.
MatrixParts Decompose(const PMMatrix& m)
{
    MatrixParts p;
    p.tx = m.Tx();
    p.ty = m.Ty();
    p.sx = std::hypot(m.A(), m.B());
    // A first row of near-zero length has no direction, so the rotation is taken as 0 rather than
    // read by atan2 from noise.
    const PMReal phi = p.sx > kEps ? std::atan2(-m.B(), m.A()) : 0;
    const PMReal c = std::cos(phi), s = std::sin(phi);
    // The second column with the rotation taken back: (tan(theta) * sy, sy).
    const PMReal m01 = c * m.C() - s * m.D();
    const PMReal m11 = s * m.C() + c * m.D();
    p.sy = m11;
    // When m11 is near zero the shear is undefined and is reported as 0; atan keeps theta strictly
    // between -90 and 90 degrees.
    p.theta = std::fabs(m11) > kEps ? std::atan(m01 / m11) * 180 / kPi : 0;
    p.phi = phi * 180 / kPi;
    return p;
}

// Rebuilds a matrix step by step in the MatrixParts order: scale, then shear, then rotation, then
// move.
PMMatrix Compose(const MatrixParts& p)
{
    PMMatrix m;
    m.Scale(p.sx, p.sy);
    m.SkewHorizontal(p.theta);
    m.Rotate(p.phi);
    m.Translate(p.tx, p.ty);
    return m;
}

// Keeps only the 2×2 part, so results do not depend on where the item sits.
PMMatrix Linear(const PMMatrix& m)
{
    return PMMatrix(m.A(), m.B(), m.C(), m.D(), 0, 0);
}

PMMatrix Move(PMReal dx, PMReal dy)
{
    return PMMatrix(1, 0, 0, 1, dx, dy);
}

// False when any of the six entries is NaN or infinite; the entry points check caller matrices
// with it before they compute anything.
bool Finite(const PMMatrix& m)
{
    for (PMReal v : {m.A(), m.B(), m.C(), m.D(), m.Tx(), m.Ty()})
        if (!std::isfinite(v))
            return false;
    return true;
}

/// One item's new geometry.
struct Change
{
    UID item;
    PMMatrix matrix;
    // When false, box is ignored and only the matrix is written.
    bool setBox = false;
    PMRect box;
};

// Writes the path box before the matrix. An item without geometry is skipped without any error, so
// callers that need all-or-nothing must check first.
void ApplyDirect(IDataBase* db, const std::vector<Change>& changes)
{
    for (const Change& c : changes) {
        InterfacePtr<IGeometry> geo(db, c.item, PMIID(IID_IGEOMETRY));
        if (!geo)
            continue;
        if (c.setBox)
            geo->SetPathBoundingBox(c.box);
        geo->SetInnerToParentMatrix(c.matrix);
    }
}

/// Gives items new matrices and path bounds.
class SetGeometryCmd : public Command
{
public:
    explicit SetGeometryCmd(IPMUnknown* boss) : Command(boss) {}
    void Set(const std::vector<Change>& changes) { fChanges = changes; }

protected:
    // Checks every item before writing any, so one missing geometry leaves all items unchanged and
    // reports kGraphicAttrError through the global error code.
    void Do() override
    {
        IDataBase* db = fItemList.GetDataBase();
        for (const Change& c : fChanges)
            if (!InterfacePtr<IGeometry>(db, c.item, PMIID(IID_IGEOMETRY)))
                return ErrorUtils::PMSetGlobalErrorCode(kGraphicAttrError);
        ApplyDirect(db, fChanges);
    }
    PMString* CreateName() override { return new PMString("Transform", PMString::kDontTranslateDuringCall); }

private:
    std::vector<Change> fChanges;
};

// kDirect writes the changes at once, with no command. Any other value of how wraps them in one
// kSetGeometryCmdBoss command whose item list holds every changed UID, including content items
// added by KeepContent.
ErrorCode Apply(IDataBase* db, const std::vector<Change>& changes, int32 how)
{
    if (how == ITransformUtils::kDirect) {
        ApplyDirect(db, changes);
        return kSuccess;
    }
    InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(ClassID(kSetGeometryCmdBoss)));
    auto* set = dynamic_cast<SetGeometryCmd*>(cmd.get());
    // Set is reachable only through SetGeometryCmd, so a class whose command is of another type
    // fails with kFailure.
    if (!set)
        return kFailure;
    set->Set(changes);
    UIDList items(db);
    for (const Change& c : changes)
        items.Append(c.item);
    cmd->SetItemList(items);
    return CmdUtils::ProcessCommand(cmd);
}

/// The content items of a frame keep their place on the page when the frame's matrix goes from m to n.
void KeepContent(IDataBase* db, UID frame, const PMMatrix& m, const PMMatrix& n, std::vector<Change>& out)
{
    // Each child's new matrix is its old matrix times m times the inverse of n. The child's matrix
    // followed by n then equals its old matrix followed by m, so its place in the frame's parent
    // is unchanged. When n cannot be inverted no change is added, and the content moves with the
    // frame.
    PMMatrix back = n;
    if (!back.Invert())
        return;
    InterfacePtr<IHierarchy> node(db, frame, PMIID(IID_IHIERARCHY));
    for (int32 i = 0; node && i < node->GetChildCount(); ++i) {
        InterfacePtr<IGeometry> child(db, node->GetChildUID(i), PMIID(IID_IGEOMETRY));
        if (child)
            out.push_back({node->GetChildUID(i), child->GetInnerToParentMatrix() * m * back, false, PMRect()});
    }
}

class TransformUtils : public CPMUnknown<ITransformUtils>
{
public:
    explicit TransformUtils(IPMUnknown* boss) : CPMUnknown<ITransformUtils>(boss) {}

    void GetRotationAngles(const UIDList& items, K2Vector<PMReal>& angles) const override
    {
        Angles(items, angles, true);
    }
    void GetShearAngles(const UIDList& items, K2Vector<PMReal>& angles) const override { Angles(items, angles, false); }

    ErrorCode TransformItems(const UIDList& items, const CoordinateSpace& space, const Params& params,
                             const Value& value, int32 how) const override
    {
        IDataBase* db = items.GetDataBase();
        // Only parent-space requests in relative or absolute mode with finite matrices are
        // accepted; anything else fails before any item is read.
        if (!db || items.IsEmpty() || space.kind != kParentSpace || !Finite(value.matrix) || !Finite(space.matrix) ||
            (value.mode != kRelative && value.mode != kAbsolute))
            return kGraphicAttrError;
        const PMPoint p = space.matrix.Transform(params.referencePoint);
        const PMPoint moved = space.matrix.Transform(params.move);
        // Subtracting the mapped origin keeps only the linear effect of the space on the move. For
        // example, with a space that shifts by (10, 0), a move of (5, 0) maps to (15, 0), minus
        // (10, 0), which is a shift of (5, 0).
        const PMPoint origin = space.matrix.Transform(PMPoint());
        const PMMatrix move = Move(moved.x - origin.x, moved.y - origin.y);
        // value.matrix must be invertible even in absolute mode, where only its decomposed parts
        // are used.
        PMMatrix check = value.matrix;
        if (!check.Invert() || !std::isfinite(p.x) || !std::isfinite(p.y))
            return kGraphicAttrError;
        const MatrixParts wanted = Decompose(value.matrix);
        std::vector<Change> changes;
        for (int32 i = 0; i < items.Length(); ++i) {
            InterfacePtr<IGeometry> geo(items.GetRef(i), PMIID(IID_IGEOMETRY));
            // One item without geometry aborts the whole call before anything is written.
            if (!geo)
                return kGraphicAttrError;
            const PMMatrix m = geo->GetInnerToParentMatrix();
            PMMatrix delta = value.matrix;
            // Absolute mode replaces the item's own rotation and/or shear, as the mask selects,
            // with the wanted values and keeps its scale. delta is the change that takes the
            // item's linear part to that result. For example, an item rotated 30 degrees and asked
            // for 45 with kSetRotation is rebuilt with phi 45 and its own scale and shear.
            if (value.mode == kAbsolute) {
                MatrixParts parts = Decompose(Linear(m));
                if (value.mask & kSetRotation)
                    parts.phi = wanted.phi;
                if (value.mask & kSetShear)
                    parts.theta = wanted.theta;
                PMMatrix inverse = Linear(m);
                if (!inverse.Invert())
                    return kGraphicAttrError;
                delta = inverse * Compose(parts);
            }
            // Moves the reference point to the origin, applies delta, moves the point back and
            // then applies the requested shift, so p itself stays fixed under delta.
            const PMMatrix n = m * Move(-p.x, -p.y) * delta * Move(p.x, p.y) * move;
            changes.push_back({items[i], n, false, PMRect()});
            if (!params.moveContent)
                KeepContent(db, items[i], m, n, changes);
        }
        return Apply(db, changes, how);
    }

    int32 GetTransformClass(const UIDRef& item) const override
    {
        InterfacePtr<IGeometry> geo(item, PMIID(IID_IGEOMETRY));
        if (!geo)
            return -1;
        const PMMatrix m = geo->GetInnerToParentMatrix();
        const MatrixParts p = Decompose(m);
        // Classes are chosen by precedence: a mirror first, then shear, rotation, scale and
        // finally translation. For example (1, 0, 0, -1, 0, 0) is mirrored without shear or
        // rotation, so it gives 5, and a pure move gives 1.
        const bool rotated = std::fabs(p.phi) > kEps, sheared = std::fabs(p.theta) > kEps, mirrored = p.sy < 0;
        const bool scaled = std::fabs(p.sx - 1) > kEps || std::fabs(std::fabs(p.sy) - 1) > kEps;
        if (mirrored)
            return sheared ? 9 : rotated ? 8 : 5;
        if (sheared)
            return rotated ? 7 : 6;
        if (rotated)
            return scaled ? 4 : 3;
        if (scaled)
            return 2;
        return std::fabs(p.tx) > kEps || std::fabs(p.ty) > kEps ? 1 : 0;
    }

    // Gives the target the source's linear part, placed so that the centre of the target's path
    // box stays where it was. Example: a target moved by (100, 50) with centre (10, 10) has that
    // centre at (110, 60); a source that scales by 2 puts the centre at (20, 20), so the added
    // move is (90, 40). Content items are not adjusted.
    ErrorCode CopyTransform(const UIDRef& from, const UIDRef& to, int32 how) const override
    {
        InterfacePtr<IGeometry> source(from, PMIID(IID_IGEOMETRY));
        InterfacePtr<IGeometry> target(to, PMIID(IID_IGEOMETRY));
        if (!source || !target)
            return kGraphicAttrError;
        const PMMatrix m = target->GetInnerToParentMatrix();
        const PMPoint centre = PMRectUtils::GetCenter(target->GetPathBoundingBox());
        const PMPoint place = m.Transform(centre);
        const PMMatrix linear = Linear(source->GetInnerToParentMatrix());
        const PMPoint at = linear.Transform(centre);
        const PMMatrix n = linear * Move(place.x - at.x, place.y - at.y);
        return Apply(to.GetDataBase(), {{to.GetUID(), n, false, PMRect()}}, how);
    }

private:
    // Clears the output, then adds one angle per item in item order, where an item without
    // geometry gives 0. Each angle is the decomposed phi or theta in degrees with its sign
    // flipped.
    static void Angles(const UIDList& items, K2Vector<PMReal>& angles, bool rotation)
    {
        angles.clear();
        for (int32 i = 0; i < items.Length(); ++i) {
            InterfacePtr<IGeometry> geo(items.GetRef(i), PMIID(IID_IGEOMETRY));
            const MatrixParts p = geo ? Decompose(geo->GetInnerToParentMatrix()) : MatrixParts();
            const PMReal a = rotation ? -p.phi : -p.theta;
            angles.push_back(a == 0 ? 0 : a); // no negative zero
        }
    }
};

class GeometryUtils : public CPMUnknown<IGeometryUtils>
{
public:
    explicit GeometryUtils(IPMUnknown* boss) : CPMUnknown<IGeometryUtils>(boss) {}

    // Fails on a null out pointer or a missing geometry. The result is the geometry's bounding
    // box, not its path box.
    bool16 GetBounds(const UIDRef& item, PMRect* bounds) const override
    {
        InterfacePtr<IGeometry> geo(item, PMIID(IID_IGEOMETRY));
        if (!geo || !bounds)
            return kFalse;
        *bounds = geo->GetBoundingBox();
        return kTrue;
    }

    // Every item is centred on the same point c2, the centre of bounds. Groups get a new matrix;
    // other items keep their matrix and get a new path box.
    ErrorCode ResizeItems(const UIDList& items, const PMRect& bounds, int32 how) const override
    {
        IDataBase* db = items.GetDataBase();
        const PMReal w = bounds.Width(), h = bounds.Height();
        // Width and height must be finite and above kEps, so sx and sy below are finite and
        // positive.
        if (!db || items.IsEmpty() || !std::isfinite(w) || !std::isfinite(h) || w <= kEps || h <= kEps ||
            !std::isfinite(bounds.left) || !std::isfinite(bounds.top))
            return kGraphicAttrError;
        const PMPoint c2 = PMRectUtils::GetCenter(bounds);
        std::vector<Change> changes;
        for (int32 i = 0; i < items.Length(); ++i) {
            InterfacePtr<IGeometry> geo(items.GetRef(i), PMIID(IID_IGEOMETRY));
            InterfacePtr<IHierarchy> node(items.GetRef(i), PMIID(IID_IHIERARCHY));
            if (!geo || !node)
                return kGraphicAttrError;
            const PMMatrix m = geo->GetInnerToParentMatrix(), linear = Linear(m);
            const PMRect box = geo->GetPathBoundingBox(), now = geo->GetBoundingBox();
            if (now.Width() <= kEps || now.Height() <= kEps)
                return kGraphicAttrError; // a degenerate item cannot be scaled to a size
            // Each inner axis is scaled by how much the page's scaling stretches its image, so that the
            // item keeps its angles: exact for unrotated (and right-angled) items.
            const PMReal sx = w / now.Width(), sy = h / now.Height();
            // ax and ay are the lengths of the matrix rows, that is, of the images of the inner x
            // and y axes.
            const PMReal ax = std::hypot(m.A(), m.B()), ay = std::hypot(m.C(), m.D());
            if (ax <= kEps || ay <= kEps)
                return kGraphicAttrError;
            // Example: an item rotated 90 degrees, (0, 1, -1, 0), with sx 2 and sy 3 gets a = 3
            // and b = 2, because its inner x axis lies along the page's y axis.
            const PMReal a = std::hypot(sx * m.A(), sy * m.B()) / ax, b = std::hypot(sx * m.C(), sy * m.D()) / ay;
            const PMPoint ci = PMRectUtils::GetCenter(box);
            const PMPoint at = linear.Transform(ci);
            // A group is scaled by a and b about its inner centre ci, then given its linear part,
            // then moved so that ci lands on c2. Its path box and children are not changed.
            if (node->GetClass() == ClassID(kGroupItemBoss)) {
                PMMatrix n = Move(-ci.x, -ci.y);
                n.Scale(a, b);
                n.Translate(ci.x, ci.y);
                n = n * linear * Move(c2.x - at.x, c2.y - at.y);
                changes.push_back({items[i], n, false, PMRect()});
                continue;
            }
            // The matrix stays: the new path bounds are centred where the new centre lies inside the item.
            PMMatrix inverse = m;
            if (!inverse.Invert())
                return kGraphicAttrError;
            const PMPoint centre = inverse.Transform(c2);
            // Half sizes of the path box scaled by a and b. For example, a 100 by 50 box with a =
            // 2 and b = 3 becomes 200 by 150 around the mapped centre.
            const PMReal hw = box.Width() * a / 2, hh = box.Height() * b / 2;
            const PMRect newBox = PMRectUtils::Make(centre.x - hw, centre.y - hh, centre.x + hw, centre.y + hh);
            changes.push_back({items[i], m, true, newBox});
            // Content items that fill their frame follow it.
            for (int32 k = 0; k < node->GetChildCount(); ++k) {
                InterfacePtr<IGeometry> child(db, node->GetChildUID(k), PMIID(IID_IGEOMETRY));
                // Only a child with an identity matrix and a path box equal to the frame's old box
                // counts as filling the frame; it gets the same new box.
                if (child && child->GetInnerToParentMatrix().IsIdentity() &&
                    PMRectUtils::Equal(child->GetPathBoundingBox(), box))
                    changes.push_back({node->GetChildUID(k), PMMatrix(), true, newBox});
            }
        }
        return Apply(db, changes, how);
    }

    // Multiplies each item's matrix on the right by matrix, which must be finite and invertible.
    // Any item without geometry fails the call before anything is written. Content is not
    // adjusted.
    ErrorCode TransformItems(const UIDList& items, const PMMatrix& matrix, int32 how) const override
    {
        IDataBase* db = items.GetDataBase();
        PMMatrix check = matrix;
        if (!db || items.IsEmpty() || !Finite(matrix) || !check.Invert())
            return kGraphicAttrError;
        std::vector<Change> changes;
        for (int32 i = 0; i < items.Length(); ++i) {
            InterfacePtr<IGeometry> geo(items.GetRef(i), PMIID(IID_IGEOMETRY));
            if (!geo)
                return kGraphicAttrError;
            changes.push_back({items[i], geo->GetInnerToParentMatrix() * matrix, false, PMRect()});
        }
        return Apply(db, changes, how);
    }
};

class ReferencePointData : public CPMUnknown<IReferencePointData>
{
public:
    explicit ReferencePointData(IPMUnknown* boss) : CPMUnknown<IReferencePointData>(boss) {}
    int32 GetPosition() const override { return fPosition; }
    void SetPosition(int32 position) override
    {
        // Positions run from 0 to 8. Values out of range or equal to the current one are ignored,
        // so PreDirty runs only for a real change.
        if (position < 0 || position > 8 || position == fPosition)
            return;
        PreDirty();
        fPosition = position;
    }
    void ReadWrite(IPMStream* s, ImplementationID)
    {
        s->XferInt32(fPosition);
        // A stored position outside 0–8 is read back as 4, the default.
        if (fPosition < 0 || fPosition > 8)
            fPosition = 4;
    }

private:
    // 4 is the middle cell of the 3 by 3 grid that GetReferencePoint uses.
    int32 fPosition = 4;
};

/// The selection's reference point is the session's.
class ReferencePointSuite : public CPMUnknown<IReferencePointSuite>
{
public:
    explicit ReferencePointSuite(IPMUnknown* boss) : CPMUnknown<IReferencePointSuite>(boss) {}
    // The argument is ignored because every selection shares the session's one value; 4 is
    // returned when the workspace has no data.
    int32 GetPosition(int32) const override
    {
        InterfacePtr<IReferencePointData> data(Data());
        return data ? data->GetPosition() : 4;
    }
    void SetPosition(int32 position) override
    {
        InterfacePtr<IReferencePointData> data(Data());
        if (data)
            data->SetPosition(position);
    }

private:
    static IReferencePointData* Data()
    {
        return static_cast<IReferencePointData*>(SessionData::QuerySessionWorkSpace(PMIID(IID_IREFERENCEPOINTDATA)));
    }
};

class ReferencePointUtils : public CPMUnknown<IReferencePointUtils>
{
public:
    explicit ReferencePointUtils(IPMUnknown* boss) : CPMUnknown<IReferencePointUtils>(boss) {}
    // Picks a point on the union of the items' bounding boxes: position % 3 gives the column
    // (left, centre, right) and position / 3 gives the row (top, middle, bottom). Example: a box
    // with left 0, top 0, right 100 and bottom 50 at position 5 gives (100, 25). Items without
    // geometry are skipped. If no item is left the result is a default point, and a position out
    // of range is treated as 4.
    PMPoint GetReferencePoint(const UIDList& items, int32 position) const override
    {
        PMRect box;
        bool any = false;
        for (int32 i = 0; i < items.Length(); ++i) {
            InterfacePtr<IGeometry> geo(items.GetRef(i), PMIID(IID_IGEOMETRY));
            if (!geo)
                continue;
            const PMRect r = geo->GetBoundingBox();
            box = any ? PMRectUtils::Union(box, r) : r;
            any = true;
        }
        if (!any)
            return PMPoint();
        if (position < 0 || position > 8)
            position = 4;
        const PMReal fx[3] = {box.left, (box.left + box.right) / 2, box.right};
        const PMReal fy[3] = {box.top, (box.top + box.bottom) / 2, box.bottom};
        return PMPoint(fx[position % 3], fy[position / 3]);
    }
};

// Registers the implementations and defines the command class. It attaches the utilities to
// kUtilsBoss, the suite to the abstract selection and the reference-point data to the workspace.
// gHooked passes this function to HostStartHooks::Add during static initialisation.
void AtHostStart()
{
    using namespace HostFactories;
    Register<SetGeometryCmd>(kSetGeometryCmdImpl);
    Register<TransformUtils>(kTransformUtilsImpl);
    Register<GeometryUtils>(kGeometryUtilsImpl);
    RegisterPersistent<ReferencePointData>(kReferencePointDataImpl);
    Register<ReferencePointSuite>(kReferencePointSuiteImpl);
    Register<ReferencePointUtils>(kReferencePointUtilsImpl);
    DefineClass(kSetGeometryCmdBoss, "kSetGeometryCmdBoss", {{IID_ICOMMAND, kSetGeometryCmdImpl}});
    ObjectModel& om = ObjectModel::Instance();
    auto add = [&om](uint32 cls, uint32 iid, uint32 impl) {
        om.AddInterfaceToClass(ClassID(cls), PMIID(iid), ImplementationID(impl));
    };
    add(kUtilsBoss, IID_ITRANSFORMUTILS, kTransformUtilsImpl);
    add(kUtilsBoss, IID_IGEOMETRYUTILS, kGeometryUtilsImpl);
    add(kAbstractSelectionBoss, IID_IREFERENCEPOINTSUITE, kReferencePointSuiteImpl);
    add(kUtilsBoss, IID_IREFERENCEPOINTUTILS, kReferencePointUtilsImpl);
    add(kWorkspaceBoss, IID_IREFERENCEPOINTDATA, kReferencePointDataImpl);
}

const bool gHooked = HostStartHooks::Add(&AtHostStart);

} // namespace
