#pragma once
#include "AttributeBossList.h"
#include "TableIDs.h"
#include "TableTypes.h"
#include "UID.h"

#include <memory>

/// A table's attributes (on the table model): overrides of the table, its rows, its columns and its cells,
/// the table's style and the cells' styles. Lists come as shared pointers that keep them while the caller
/// holds them; a null pointer means no overrides.
class ITableAttrAccessor : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ITABLEATTRACCESSOR);

    typedef std::shared_ptr<const AttributeBossList> AttrList;

    /// Called by WalkCellOverrides once per cell that has overrides.
    class CellOverridesCallback
    {
    public:
        virtual ~CellOverridesCallback() = default;
        /// The cell's area and overrides; returning 0 ends the walk.
        virtual int16 operator()(const GridArea& cellArea, const AttributeBossList* overrides) = 0;
    };

    /// What the table shows at table level: its style's attributes overlaid by its overrides.
    virtual AttrList GetTableAttributes() const = 0;
    virtual AttrList GetTableOverrides() const = 0;
    /// The overrides of a row or column (the second argument is reserved).
    virtual AttrList GetRowOverrides(int32 row, int32 reserved = 0) const = 0;
    virtual AttrList GetColumnOverrides(int32 col, int32 reserved = 0) const = 0;
    /// The overrides of the cell that covers an address, and that cell's area (empty outside the table).
    virtual AttrList GetCellOverrides(const GridAddress& at, GridArea* cellArea = nullptr) const = 0;
    /// What a cell shows: its cell style's attributes overlaid by its overrides.
    virtual AttributeBossList GetCellAttributes(const GridAddress& at) const = 0;
    /// Walks the cells with overrides, row by row at their anchors.
    virtual void WalkCellOverrides(CellOverridesCallback& callback) const = 0;

    /// The table's style: the default table style when it has none of its own.
    virtual UID GetTableStyle() const = 0;
    /// The style of the cell that covers an address: kInvalidUID when it has none of its own.
    virtual UID GetCellStyle(const GridAddress& at) const = 0;
};
