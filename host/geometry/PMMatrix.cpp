/*
 * Implements the affine matrix and the rectangle helpers. The edits Translate, Scale, Rotate and
 * SkewHorizontal each build a matrix and Concat it, so each one acts after the transformation
 * already held. Transform of a rectangle maps all four corners and keeps their bounding box.
 */
#include "PMMatrix.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr PMReal kPi = 3.14159265358979323846;
}

void PMMatrix::Transform(PMPoint* p) const
{
    const PMReal x = p->x, y = p->y;
    // With fC the y coefficient of x and fB the x coefficient of y, (1, 0) under a = 2, b = 1 goes
    // to (2, 1) before the translation.
    p->x = fA * x + fC * y + fTx;
    p->y = fB * x + fD * y + fTy;
}

PMPoint PMMatrix::Transform(const PMPoint& p) const
{
    PMPoint q = p;
    Transform(&q);
    return q;
}

bool16 PMMatrix::Invert()
{
    // A determinant below 1e-12 in size counts as singular; the method returns before *this is
    // touched.
    const PMReal det = fA * fD - fB * fC;
    if (std::fabs(det) < 1e-12)
        return kFalse;
    const PMReal a = fD / det, b = -fB / det, c = -fC / det, d = fA / det;
    // The inverse translation is the old translation run through the inverted 2×2 part and
    // negated, so that (tx, ty) maps back to the origin.
    const PMReal tx = -(a * fTx + c * fTy), ty = -(b * fTx + d * fTy);
    *this = PMMatrix(a, b, c, d, tx, ty);
    return kTrue;
}

// The products compose this matrix first and n second: for Translate(5, 0) and then Scale(2, 1),
// the point (1, 0) goes to (6, 0) and then to (12, 0).
void PMMatrix::Concat(const PMMatrix& n)
{
    *this = PMMatrix(fA * n.fA + fB * n.fC, fA * n.fB + fB * n.fD, fC * n.fA + fD * n.fC, fC * n.fB + fD * n.fD,
                     fTx * n.fA + fTy * n.fC + n.fTx, fTx * n.fB + fTy * n.fD + n.fTy);
}

void PMMatrix::Translate(PMReal dx, PMReal dy)
{
    Concat(PMMatrix(1, 0, 0, 1, dx, dy));
}

void PMMatrix::Scale(PMReal sx, PMReal sy)
{
    Concat(PMMatrix(sx, 0, 0, sy, 0, 0));
}

void PMMatrix::Rotate(PMReal degrees)
{
    const PMReal r = degrees * kPi / 180.0;
    const PMReal c = std::cos(r), s = std::sin(r);
    // y grows downwards: a counter-clockwise turn on the page.
    Concat(PMMatrix(c, -s, s, c, 0, 0));
}

void PMMatrix::SkewHorizontal(PMReal degrees)
{
    // x' = x + tan(angle) · y; at 45°, the point (0, 10) goes to (10, 10).
    Concat(PMMatrix(1, 0, std::tan(degrees * kPi / 180.0), 1, 0, 0));
}

bool16 PMMatrix::IsIdentity() const
{
    return *this == PMMatrix();
}

namespace PMRectUtils {

PMRect Make(PMReal left, PMReal top, PMReal right, PMReal bottom)
{
    PMRect r;
    r.left = left;
    r.top = top;
    r.right = right;
    r.bottom = bottom;
    return r;
}

PMPoint GetCenter(const PMRect& r)
{
    return PMPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

bool16 PointIn(const PMRect& r, const PMPoint& p)
{
    return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

PMRect Union(const PMRect& a, const PMRect& b)
{
    return Make(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom));
}

PMRect Transform(const PMRect& r, const PMMatrix& m)
{
    // All four corners are needed because a rotation or skew can move any of them to an extreme; a
    // 90° rotation of (0, 0, 2, 1) gives (0, -2, 1, 0).
    const PMPoint corners[4] = {m.Transform(PMPoint(r.left, r.top)), m.Transform(PMPoint(r.right, r.top)),
                                m.Transform(PMPoint(r.right, r.bottom)), m.Transform(PMPoint(r.left, r.bottom))};
    PMRect out = Make(corners[0].x, corners[0].y, corners[0].x, corners[0].y);
    for (const PMPoint& p : corners) {
        out.left = std::min(out.left, p.x);
        out.top = std::min(out.top, p.y);
        out.right = std::max(out.right, p.x);
        out.bottom = std::max(out.bottom, p.y);
    }
    return out;
}

bool16 Equal(const PMRect& a, const PMRect& b, PMReal tol)
{
    // Each edge is compared on its own against the same absolute tolerance.
    return std::fabs(a.left - b.left) <= tol && std::fabs(a.top - b.top) <= tol &&
           std::fabs(a.right - b.right) <= tol && std::fabs(a.bottom - b.bottom) <= tol;
}

} // namespace PMRectUtils
