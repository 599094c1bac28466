#pragma once
#include "CalcenzaID.h"
#include "IPMUnknown.h"
#include "TableTypes.h"
#include "UIDRef.h"
#include "WideString.h"

/// What the dialogs call to sort tables (on the utilities boss; keeps no state).
class ICalcenzaSortUtils : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ICALCENZASORTUTILS);

    /// The text of the cell at an address of a table model, without the character that closes the cell;
    /// empty without a model or for an address outside the table.
    virtual WideString GetCellText(const IPMUnknown* tableModel, const GridAddress& address) const = 0;
    /// Processes the sorting command over an area of a table with the session's options; returns the host's
    /// error code of the processing.
    virtual ErrorCode ProcessSortingCmd(const UIDRef& table, const GridArea& area) const = 0;
    /// False when a cell of the table's body spans more than one row.
    virtual bool16 IsTableSortable(const UIDRef& table) const = 0;
    /// False when a cell merged across columns crosses the area's left or right edge.
    virtual bool16 IsAreaSortable(const UIDRef& table, const GridArea& area) const = 0;
};
