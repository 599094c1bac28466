#pragma once
#include "AttributeBossList.h"
#include "TableIDs.h"
#include "TableTypes.h"

/// Changing a table's rows (on the table model).
class ITableCommands : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ITABLECOMMANDS);

    /// Inserts rows.count new rows before or after row rows.start; they join that row's section (header,
    /// body or footer) and get empty cells, except where a cell spans across the insertion point, which
    /// grows over them. A height of 0 or less means the default height. The last argument is reserved.
    virtual ErrorCode InsertRows(const RowRange& rows, Tables::ERelativePosition pos, PMReal rowHeight,
                                 int32 reserved = 0) = 0;
    /// Deletes rows: cells wholly inside them go with their text; cells spanning beyond them shrink and
    /// keep their grid ID and text. kTableAreaError when the rows are outside the table or are all its rows.
    virtual ErrorCode DeleteRows(const RowRange& rows) = 0;
    /// The height of a row (0 outside the table).
    virtual PMReal GetRowHeight(int32 row) const = 0;

    /// Row kinds. Make header (footer) rows: the rows join the header (footer), see
    /// ITableModel::CanTakeHeaderRows (CanTakeFooterRows). Make body rows: header rows that end the header,
    /// or footer rows that begin the footer, become body rows (rows already in the body stay). A cell
    /// spanning the new border, or rows that cannot change so, give kTableAreaError with nothing changed.
    virtual ErrorCode MakeHeaderRows(const RowRange& rows) = 0;
    virtual ErrorCode MakeFooterRows(const RowRange& rows) = 0;
    virtual ErrorCode MakeBodyRows(const RowRange& rows) = 0;

    /// Adds overrides (copies of the list's attributes) to the table, to rows, to columns, or to every cell
    /// that touches an area. kTableAreaError for rows, columns or an area outside the table.
    virtual ErrorCode ApplyTableAttributes(const AttributeBossList& attrs) = 0;
    virtual ErrorCode ApplyRowAttributes(const RowRange& rows, const AttributeBossList& attrs) = 0;
    virtual ErrorCode ApplyColumnAttributes(const ColRange& cols, const AttributeBossList& attrs) = 0;
    virtual ErrorCode ApplyCellAttributes(const GridArea& area, const AttributeBossList& attrs) = 0;
    /// Removes the overrides of the list's classes from every cell that touches an area.
    virtual ErrorCode ClearCellOverrides(const GridArea& area, const AttributeBossList& attrs) = 0;
};
