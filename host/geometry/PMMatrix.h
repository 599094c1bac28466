#pragma once
#include "IGraphicsPort.h"
#include "PMTypes.h"

/// A point (y grows downwards).
struct PMPoint
{
    PMReal x = 0;
    PMReal y = 0;
    PMPoint() = default;
    PMPoint(PMReal px, PMReal py) : x(px), y(py) {}
    friend bool operator==(const PMPoint& a, const PMPoint& b) { return a.x == b.x && a.y == b.y; }
};

/// An affine transformation: a point (x, y) goes to (a·x + c·y + tx, b·x + d·y + ty).
class PUBLIC_DECL PMMatrix
{
public:
    /// The identity.
    PMMatrix() = default;
    PMMatrix(PMReal a, PMReal b, PMReal c, PMReal d, PMReal tx, PMReal ty)
        : fA(a), fB(b), fC(c), fD(d), fTx(tx), fTy(ty)
    {
    }

    PMReal A() const { return fA; }
    PMReal B() const { return fB; }
    PMReal C() const { return fC; }
    PMReal D() const { return fD; }
    PMReal Tx() const { return fTx; }
    PMReal Ty() const { return fTy; }

    /// Transforms a point in place.
    void Transform(PMPoint* p) const;
    PMPoint Transform(const PMPoint& p) const;
    /// Inverts in place; false (and unchanged) when the matrix is singular.
    bool16 Invert();
    /// Appends another transformation: the result applies this one first, then other.
    void Concat(const PMMatrix& other);
    void Translate(PMReal dx, PMReal dy);
    void Scale(PMReal sx, PMReal sy);
    /// Rotates counter-clockwise by an angle in degrees (about the origin).
    void Rotate(PMReal degrees);
    /// Shears horizontally by an angle in degrees.
    void SkewHorizontal(PMReal degrees);
    bool16 IsIdentity() const;

    friend bool operator==(const PMMatrix& m, const PMMatrix& n)
    {
        return m.fA == n.fA && m.fB == n.fB && m.fC == n.fC && m.fD == n.fD && m.fTx == n.fTx && m.fTy == n.fTy;
    }
    friend bool operator!=(const PMMatrix& m, const PMMatrix& n) { return !(m == n); }
    /// m then n.
    friend PMMatrix operator*(PMMatrix m, const PMMatrix& n)
    {
        m.Concat(n);
        return m;
    }

private:
    PMReal fA = 1, fB = 0, fC = 0, fD = 1, fTx = 0, fTy = 0;
};

/// Rectangle helpers (PMRect itself is the drawing area's plain record).
namespace PMRectUtils {

PUBLIC_DECL PMRect Make(PMReal left, PMReal top, PMReal right, PMReal bottom);
PUBLIC_DECL PMPoint GetCenter(const PMRect& r);
/// True when the point lies inside or on the edge.
PUBLIC_DECL bool16 PointIn(const PMRect& r, const PMPoint& p);
/// The smallest rectangle holding both.
PUBLIC_DECL PMRect Union(const PMRect& a, const PMRect& b);
/// The axis-aligned box of the rectangle's corners under a transformation.
PUBLIC_DECL PMRect Transform(const PMRect& r, const PMMatrix& m);
PUBLIC_DECL bool16 Equal(const PMRect& a, const PMRect& b, PMReal tolerance = 1e-9);

} // namespace PMRectUtils
