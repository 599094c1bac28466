#pragma once
#include "PMTypes.h"

/// A coordinate that names no row or column.
constexpr int32 kBadCoord = -65536;

/// A grid position: row and column, from 0.
class GridAddress
{
public:
    constexpr GridAddress() : row(kBadCoord), col(kBadCoord) {}
    constexpr GridAddress(int32 r, int32 c) : row(r), col(c) {}
    friend constexpr bool operator==(const GridAddress& a, const GridAddress& b) { return a.row == b.row && a.col == b.col; }
    friend constexpr bool operator!=(const GridAddress& a, const GridAddress& b) { return !(a == b); }
    friend constexpr bool operator<(const GridAddress& a, const GridAddress& b)
    {
        return a.row != b.row ? a.row < b.row : a.col < b.col;
    }
    int32 row;
    int32 col;
};

/// The rows and columns a cell covers.
class GridSpan
{
public:
    constexpr GridSpan() : rowSpan(1), colSpan(1) {}
    constexpr GridSpan(int32 r, int32 c) : rowSpan(r), colSpan(c) {}
    friend constexpr bool operator==(const GridSpan& a, const GridSpan& b) { return a.rowSpan == b.rowSpan && a.colSpan == b.colSpan; }
    friend constexpr bool operator!=(const GridSpan& a, const GridSpan& b) { return !(a == b); }
    int32 rowSpan;
    int32 colSpan;
};

/// A rectangle of the grid: top row, left column, bottom row, right column; bottom and right exclusive.
class GridArea
{
public:
    constexpr GridArea() : topRow(kBadCoord), leftCol(kBadCoord), bottomRow(kBadCoord), rightCol(kBadCoord) {}
    constexpr GridArea(int32 t, int32 l, int32 b, int32 r) : topRow(t), leftCol(l), bottomRow(b), rightCol(r) {}
    constexpr GridArea(const GridAddress& at, const GridSpan& span)
        : topRow(at.row), leftCol(at.col), bottomRow(at.row + span.rowSpan), rightCol(at.col + span.colSpan)
    {
    }
    /// No cell: bottom not below top or right not right of left.
    constexpr bool IsEmpty() const { return bottomRow <= topRow || rightCol <= leftCol; }
    constexpr bool Contains(const GridAddress& a) const
    {
        return a.row >= topRow && a.row < bottomRow && a.col >= leftCol && a.col < rightCol;
    }
    constexpr bool Contains(const GridArea& o) const
    {
        return o.topRow >= topRow && o.bottomRow <= bottomRow && o.leftCol >= leftCol && o.rightCol <= rightCol;
    }
    constexpr bool Intersects(const GridArea& o) const
    {
        return !IsEmpty() && !o.IsEmpty() && o.topRow < bottomRow && topRow < o.bottomRow && o.leftCol < rightCol &&
               leftCol < o.rightCol;
    }
    /// The intersection: the larger top and left, the smaller bottom and right. Empty (IsEmpty) when the
    /// areas share no cell; its coordinates are then not normalised.
    friend constexpr GridArea operator&(const GridArea& a, const GridArea& b)
    {
        return GridArea(a.topRow > b.topRow ? a.topRow : b.topRow, a.leftCol > b.leftCol ? a.leftCol : b.leftCol,
                        a.bottomRow < b.bottomRow ? a.bottomRow : b.bottomRow,
                        a.rightCol < b.rightCol ? a.rightCol : b.rightCol);
    }
    GridArea& operator&=(const GridArea& o) { return *this = *this & o; }
    constexpr GridAddress GetTopLeft() const { return GridAddress(topRow, leftCol); }
    constexpr GridSpan GetSpan() const { return GridSpan(bottomRow - topRow, rightCol - leftCol); }
    friend constexpr bool operator==(const GridArea& a, const GridArea& b)
    {
        return a.topRow == b.topRow && a.leftCol == b.leftCol && a.bottomRow == b.bottomRow && a.rightCol == b.rightCol;
    }
    friend constexpr bool operator!=(const GridArea& a, const GridArea& b) { return !(a == b); }
    int32 topRow;
    int32 leftCol;
    int32 bottomRow;
    int32 rightCol;
};

/// Rows (or columns) as first index and count.
class RowRange
{
public:
    constexpr RowRange() : start(0), count(0) {}
    constexpr RowRange(int32 s, int32 c) : start(s), count(c) {}
    constexpr int32 End() const { return start + count; }
    friend constexpr bool operator==(const RowRange& a, const RowRange& b) { return a.start == b.start && a.count == b.count; }
    int32 start;
    int32 count;
};
typedef RowRange ColRange;

/// The identity of a cell within its table: it stays with the cell when rows are inserted or deleted.
class GridID
{
public:
    constexpr GridID() : fID(0) {}
    constexpr explicit GridID(int32 id) : fID(id) {}
    constexpr int32 Get() const { return fID; }
    constexpr bool IsValid() const { return fID > 0; }
    friend constexpr bool operator==(GridID a, GridID b) { return a.fID == b.fID; }
    friend constexpr bool operator!=(GridID a, GridID b) { return a.fID != b.fID; }
    friend constexpr bool operator<(GridID a, GridID b) { return a.fID < b.fID; }

private:
    int32 fID;
};

constexpr GridID kInvalidGridID;

namespace Tables {
/// Where rows are inserted relative to a row.
enum ERelativePosition : int32 { eBefore = 0, eAfter = 1 };
} // namespace Tables
