#pragma once
#include "CellIterator.h"
#include "IPMUnknown.h"
#include "TableIDs.h"
#include "TableTypes.h"
#include "UID.h"

/// A table (kTableModelBoss, persistent): header rows, then body rows, then footer rows, over all columns.
/// Each cell covers a rectangle (merged cells more than one position) and is named by its anchor (top-left
/// address) and by its grid ID; its text is a thread of the table's story (see ITableText).
class ITableModel : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ITABLEMODEL);

    virtual RowRange GetHeaderRows() const = 0;
    virtual RowRange GetBodyRows() const = 0;
    virtual RowRange GetFooterRows() const = 0;
    virtual RowRange GetTotalRows() const = 0;
    virtual ColRange GetTotalCols() const = 0;
    virtual GridArea GetHeaderArea() const = 0;
    /// The body rows over all columns.
    virtual GridArea GetBodyArea() const = 0;
    virtual GridArea GetFooterArea() const = 0;
    virtual GridArea GetTotalArea() const = 0;

    /// The address lies within the table.
    virtual bool16 IsValidGridAddress(const GridAddress& at) const = 0;
    /// The anchor of the cell covering an address (an invalid address outside the table).
    virtual GridAddress GetCellAnchor(const GridAddress& at) const = 0;
    /// The span of the cell covering an address (0, 0 outside the table).
    virtual GridSpan GetCellSpan(const GridAddress& at) const = 0;
    /// The area of the cell covering an address (an empty area outside the table).
    virtual GridArea GetCellArea(const GridAddress& at) const = 0;
    /// The grid ID of the cell covering an address (kInvalidGridID outside the table).
    virtual GridID GetGridID(const GridAddress& at) const = 0;
    /// The anchor of a grid ID's cell (an invalid address when the table has no such cell).
    virtual GridAddress GetGridAddress(GridID id) const = 0;

    /// Row kinds and the frame; a table without sections or frame answers false and kInvalidUID.
    /// The rows can join the header: they start at or above the header's end, the body keeps at least one
    /// row, and no cell spans the new border between header and body.
    virtual bool16 CanTakeHeaderRows(const RowRange&) const { return kFalse; }
    /// The rows can join the footer: they end at the last row, the body keeps at least one row, and no cell
    /// spans the new border between body and footer.
    virtual bool16 CanTakeFooterRows(const RowRange&) const { return kFalse; }
    /// The UID of the table's frame (kInvalidUID for a table without one).
    virtual UID GetFrameUID() const { return kInvalidUID; }

    /// The area lies within the table, covers more than one position, and every cell that touches it lies
    /// wholly inside it.
    virtual bool16 CanMergeCells(const GridArea& area) const = 0;
    /// Makes the cells of an area one cell: the top-left cell keeps its grid ID and text; the texts of the
    /// others are appended to it, each after a CR; their grid IDs go.
    virtual ErrorCode MergeCells(const GridArea& area) = 0;
    /// Splits the cell at an address into single cells: the anchor keeps its grid ID and text; the other
    /// positions get new, empty cells. Nothing happens to a single cell.
    virtual ErrorCode UnmergeCell(const GridAddress& at) = 0;

    /// Walks the cells covering an area.
    CellIterator begin(const GridArea& area) const { return CellIterator(this, area); }
    CellIterator end(const GridArea&) const { return CellIterator(); }
};
