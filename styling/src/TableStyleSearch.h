#pragma once
#include "RepeatingBlock.h"

#include <vector>

/// The repeating block of a table's styling records (rows, columns or the cells of a row) and how the
/// records are laid onto a target range.
namespace TableStyleSearch {

/// The records' split is RepeatingBlock::Find's: records [0, leading) lead, [leading, leading + length)
/// repeat, [trailingStart, N) trail; the block occurs (trailingStart - leading) / length times in a row.
using RepeatingBlock::Split;

/// Writes the search's line (area "Calcenzo", level 2) with the format's three %d: leading, length,
/// trailingStart.
void LogRepeatingBlock(const char* format, const Split& found);

/// Lays the records onto count target positions: the leading records, then the block as often as the
/// positions between leading and trailing records need, then the trailing records; with fewer positions
/// than leading and trailing records the block is dropped and the first trailing records follow the
/// leading ones. apply(position, record) is called once per position, in that order.
template <class T, class Apply>
void LayRepeatingBlock(const std::vector<T>& records, const Split& found, int32 count, Apply apply)
{
    const int32 n = static_cast<int32>(records.size());
    const int32 leading = found.leading;
    const int32 trailing = n - found.trailingStart;
    auto at = [&records](int32 i) -> const T& { return records[static_cast<size_t>(i)]; };
    const int32 lead = leading < count ? leading : count;
    for (int32 i = 0; i < lead; ++i)
        apply(i, at(i));
    const int32 repeat = count - leading - trailing > 0 ? count - leading - trailing : 0;
    for (int32 k = 0; k < repeat; ++k)
        apply(leading + k, at(found.leading + k % found.length));
    for (int32 i = 0; i < trailing && lead + repeat + i < count; ++i)
        apply(lead + repeat + i, at(found.trailingStart + i));
}

} // namespace TableStyleSearch
