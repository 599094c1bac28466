#pragma once
#include "AttributeBossList.h"
#include "TableIDs.h"
#include "TableTypes.h"
#include "UIDList.h"
#include "UIDRef.h"

class ITableModel;

/// Cell attributes and cell styles (on the utilities boss).
class ICellStyleUtils : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ICELLSTYLEUTILS);

    /// Fills out with what the cell at an address shows (its style's attributes overlaid by its overrides).
    /// The last argument is reserved.
    virtual void GetCellAttributes(const ITableModel* table, const GridAddress& at, AttributeBossList& out,
                                   const UIDRef& reserved) const = 0;
    /// The cell styles that the cells touching an area have of their own, each once, row by row.
    virtual void GetCellStyles(const UIDRef& table, const GridArea& area, UIDList& out) const = 0;
    /// Gives the cells touching an area a cell style, through an undoable command: clearAllOverrides removes
    /// all their overrides, clearConflicting those of the classes the style sets. kStyleError for no cell
    /// style.
    virtual ErrorCode ApplyCellStyle(const UIDRef& style, const UIDRef& table, const GridArea& area,
                                     bool16 clearAllOverrides, bool16 clearConflicting) const = 0;
};
