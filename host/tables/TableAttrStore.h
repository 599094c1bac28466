#pragma once
#include "CPMUnknown.h"
#include "ITableAttrAccessor.h"
#include "KeptState.h"
#include "SharedChunks.h"

#include <map>

class IPMStream;
class ITableModel;

/// The host's table attributes (ITableAttrAccessor on kTableModelBoss, persistent): overrides of the
/// table, of rows and columns by index, and of cells by grid ID, so that a cell's overrides and style stay
/// with it when rows come and go; the table's style and the cells' styles. The changing operations mark
/// the table changed, so that inside a command they are undone with it. The overrides lie in shared
/// buckets, so that undo keeps them by sharing (IKeptState).
class TableAttrStore : public CPMUnknown<ITableAttrAccessor>, public IKeptState
{
public:
    explicit TableAttrStore(IPMUnknown* boss) : CPMUnknown<ITableAttrAccessor>(boss) {}

    AttrList GetTableAttributes() const override;
    AttrList GetTableOverrides() const override;
    AttrList GetRowOverrides(int32 row, int32 reserved) const override;
    AttrList GetColumnOverrides(int32 col, int32 reserved) const override;
    AttrList GetCellOverrides(const GridAddress& at, GridArea* cellArea) const override;
    AttributeBossList GetCellAttributes(const GridAddress& at) const override;
    void WalkCellOverrides(CellOverridesCallback& callback) const override;
    UID GetTableStyle() const override;
    UID GetCellStyle(const GridAddress& at) const override;

    enum Scope { kTable, kRows, kColumns };
    /// Adds copies of the attributes to the overrides of the table, or of rows or columns (first, count).
    ErrorCode Apply(Scope scope, int32 first, int32 count, const AttributeBossList& attrs);
    /// Removes the overrides of the classes (all with clearAll) from the table, rows or columns.
    ErrorCode Clear(Scope scope, int32 first, int32 count, const AttributeBossList& classes, bool clearAll = false);
    /// The same for every cell that touches an area.
    ErrorCode ApplyToCells(const GridArea& area, const AttributeBossList& attrs);
    ErrorCode ClearCells(const GridArea& area, const AttributeBossList& classes, bool clearAll = false);
    /// Gives the cells touching an area a style (kInvalidUID: none of their own).
    ErrorCode SetCellStyle(const GridArea& area, UID style);
    /// Takes every cell's own style away.
    void ClearCellStyles();
    void SetTableStyle(UID style);
    /// Keeps row overrides with their rows when rows are inserted (before row at) or deleted.
    void RowsInserted(int32 at, int32 count);
    void RowsDeleted(int32 first, int32 count);

    void ReadWrite(IPMStream* s, ImplementationID prop);
    std::shared_ptr<const void> KeepState() const override;
    void PutState(const std::shared_ptr<const void>& state) override;

private:
    struct State;

    ITableModel* Model() const;
    /// The grid IDs of the cells touching an area; false when the area is not within the table.
    bool CellsIn(const GridArea& area, std::vector<int32>& ids) const;

    UID fTableStyle;
    AttributeBossList fTable;
    ChunkedIntMap<AttributeBossList> fRows;
    ChunkedIntMap<AttributeBossList> fColumns;
    ChunkedIntMap<AttributeBossList> fCells;        // by grid ID
    ChunkedIntMap<uint32> fCellStyles;              // by grid ID
};
