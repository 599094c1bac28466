/*
 * Builds the fixed default list of attribute codes from inclusive ranges, and searches code lists
 * linearly.
 */
#include "AttributeCodes.h"

namespace AttributeCodes {

namespace {

/// The default list as inclusive ranges, in list order.
struct CodeRange
{
    int32 first;
    int32 last;
};

// The ranges are not in ascending order, and the built list keeps their order as written.
const CodeRange kDefaultRanges[] = {
    {0, 12}, {360, 370}, {20, 24}, {400, 410}, {30, 30},   {39, 49},   {320, 320}, {340, 343},
    {500, 508}, {310, 311}, {60, 60}, {420, 420}, {70, 75}, {430, 440}, {200, 212}, {601, 604},
};

} // namespace

K2Vector<int32> GetDefaultAttributeCodes()
{
    K2Vector<int32> codes;
    // The ranges cover 104 codes in total, for example 13 from {0, 12} plus 11 from {360, 370}, so
    // the reserve fits the built list exactly.
    codes.reserve(104);
    for (const CodeRange& r : kDefaultRanges)
        for (int32 code = r.first; code <= r.last; ++code)
            codes.push_back(code);
    return codes;
}

bool16 ContainsAttributeCode(const K2Vector<int32>& codes, int32 code)
{
    for (int32 c : codes)
        if (c == code)
            return kTrue;
    return kFalse;
}

} // namespace AttributeCodes
