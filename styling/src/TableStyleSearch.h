#pragma once
#include "RepeatingBlock.h"

#include <vector>

/// The repeating block of a table's styling records (rows, columns or the cells of a row) and how the
/// records are laid onto a target range.
namespace TableStyleSearch {

/// Records [0, start) lead, [start, start + length) repeat, [end, N) trail; the block occurs
/// (end - start) / length times in a row.
struct RepeatingStyle
{
    int32 start;
    int32 length;
    int32 end;
};

/// Finds the repeating block of N >= 1 records: the longest primitive block that directly follows an
/// equal block, the one ending furthest right among blocks of one length, followed back over every earlier
/// copy. Without one the last record repeats. equal(later, earlier) compares two records.
template <class T, class Equal>
RepeatingStyle FindRepeatingStyle(const std::vector<T>& records, Equal equal)
{
    const RepeatingBlock::Split split = RepeatingBlock::Find(records, equal);
    return RepeatingStyle{split.leading, split.length, split.trailingStart};
}

/// Writes the search's line (area "Calcenzo", level 2) with the format's three %d: start, length, end.
void LogRepeatingStyle(const char* format, const RepeatingStyle& found);

/// Lays the records onto count target positions: the leading records, then the block as often as the
/// positions between leading and trailing records need, then the trailing records; with fewer positions
/// than leading and trailing records the block is dropped and the first trailing records follow the
/// leading ones. apply(position, record) is called once per position, in that order.
template <class T, class Apply>
void LayRepeatingStyle(const std::vector<T>& records, const RepeatingStyle& found, int32 count, Apply apply)
{
    const int32 n = static_cast<int32>(records.size());
    const int32 leading = found.start;
    const int32 trailing = n - found.end;
    auto at = [&records](int32 i) -> const T& { return records[static_cast<size_t>(i)]; };
    const int32 lead = leading < count ? leading : count;
    for (int32 i = 0; i < lead; ++i)
        apply(i, at(i));
    const int32 repeat = count - leading - trailing > 0 ? count - leading - trailing : 0;
    for (int32 k = 0; k < repeat; ++k)
        apply(leading + k, at(found.start + k % found.length));
    for (int32 i = 0; i < trailing && lead + repeat + i < count; ++i)
        apply(lead + repeat + i, at(found.end + i));
}

} // namespace TableStyleSearch
