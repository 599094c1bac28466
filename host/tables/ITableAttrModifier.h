#pragma once
#include "AttributeBossList.h"
#include "TableIDs.h"
#include "TableTypes.h"

/// Removing a table's overrides (on the table model). A null list removes nothing. kTableAreaError for
/// rows or columns outside the table.
class ITableAttrModifier : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ITABLEATTRMODIFIER);

    /// Removes the overrides of the list's classes from each of the rows.
    virtual ErrorCode ClearRowOverrides(const RowRange& rows, const AttributeBossList* attrs) = 0;
    virtual ErrorCode ClearColumnOverrides(const ColRange& cols, const AttributeBossList* attrs) = 0;
    virtual ErrorCode ClearTableOverrides(const AttributeBossList* attrs) = 0;
    /// Marks a batch of edge changes: 1 opens it, 0 closes it. Batches nest.
    virtual void SetBatchUpdate(int32 on) = 0;
    virtual bool16 IsBatchUpdate() const = 0;
};
