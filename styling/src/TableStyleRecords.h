#pragma once
#include "AttributeBossList.h"
#include "IQvStylingCoreUtils.h"
#include "UIDRef.h"

#include <cmath>
#include <vector>

/// The records that the table pass reads from a source table, and their equalities (later record against
/// earlier one), one record per row, column or cell.
namespace TableStyleRecords {

/// A row's or a cell's attributes with the database they came from (none for an empty list).
struct AttrRecord
{
    AttributeBossList list;
    IDataBase* database = nullptr;
};
inline bool SameAttrs(const AttrRecord& later, const AttrRecord& earlier)
{
    return later.list.IsEqual(earlier.list) != 0;
}

/// A column's width.
inline bool SameWidth(PMReal later, PMReal earlier)
{
    return std::fabs(later - earlier) < 1e-8;
}

/// A cell's style: the null reference when it has none of its own.
inline bool SameStyle(const UIDRef& later, const UIDRef& earlier)
{
    return later.GetDataBase() == earlier.GetDataBase() && later.GetUID() == earlier.GetUID();
}

/// The paragraph-style sequence of a cell's text.
struct CellTextRecord
{
    ParaInfoList leading, block, trailing;
};
inline bool SameText(const CellTextRecord& later, const CellTextRecord& earlier)
{
    return later.leading == earlier.leading && later.block == earlier.block && later.trailing == earlier.trailing;
}

/// A row of records of one kind: the same number, pairwise equal.
template <class T, class Equal>
bool SameRow(const std::vector<T>& later, const std::vector<T>& earlier, Equal equal)
{
    if (later.size() != earlier.size())
        return false;
    for (size_t i = 0; i < later.size(); ++i)
        if (!equal(later[i], earlier[i]))
            return false;
    return true;
}

} // namespace TableStyleRecords
