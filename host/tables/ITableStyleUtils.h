#pragma once
#include "TableIDs.h"
#include "UIDRef.h"

/// Table styles (on the utilities boss).
class ITableStyleUtils : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ITABLESTYLEUTILS);

    /// The table's own style (kInvalidUID when it shows the default); false for no table.
    virtual bool16 GetTableStyle(const UIDRef& table, UID& style) const = 0;
    /// Gives a table a style, through an undoable command. overrides: 0 keeps the table's overrides, 1
    /// removes those of the classes the style sets, 2 removes them all; clearCellStyles takes the cells'
    /// own cell styles away. kStyleError for no table style.
    virtual ErrorCode ApplyTableStyle(const UIDRef& style, const UIDRef& table, int32 overrides,
                                      bool16 clearCellStyles) const = 0;
};
