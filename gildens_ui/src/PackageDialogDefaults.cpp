/*
 * Expands a fixed table of inclusive code ranges into attribute entries, each code taking its
 * range's flag, in table order.
 */
#include "PackageDialogDefaults.h"

namespace PackageDialogDefaults {

namespace {

struct Range
{
    int32 first;
    int32 last;
    int16 flag;
};

const Range kDefaults[] = {
    {66, 66, 0},   {0, 12, 1},    {360, 370, 1}, {20, 24, 1},   {400, 410, 1}, {30, 30, 1},   {33, 36, 0},
    {39, 49, 1},   {320, 320, 1}, {340, 343, 1}, {344, 345, 0}, {500, 508, 1}, {551, 553, 0}, {310, 311, 1},
    {301, 303, 0}, {60, 60, 1},   {420, 420, 1}, {70, 75, 1},   {430, 440, 1}, {200, 212, 1}, {601, 604, 1},
};

} // namespace

K2Vector<AttributeDataEntry> GetDefaultEntries()
{
    K2Vector<AttributeDataEntry> out;
    // Ranges expand inclusively and in table order: {0, 12, 1} adds 13 entries, codes 0 to 12, all
    // with flag 1.
    for (const Range& r : kDefaults)
        for (int32 code = r.first; code <= r.last; ++code)
            out.push_back(AttributeDataEntry(code, r.flag));
    return out;
}

} // namespace PackageDialogDefaults
