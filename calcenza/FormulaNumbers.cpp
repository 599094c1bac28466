/*
 * Number helpers for formulas. PrintFixed prints in fixed-point notation in the C locale by
 * swapping the calling thread's locale for the length of the call. Trunc32 and ToInt32Exact turn a
 * double into an int32 with range checks.
 */
#include "FormulaNumbers.h"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>
#include <locale.h>
#include <vector>

namespace {

locale_t CNumericLocale()
{
    // Created on the first call and then shared by every call for the rest of the process; only
    // the thread locale is swapped, never the global one.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return c;
}

} // namespace

std::string PrintFixed(double value, int32 decimals)
{
    if (decimals < 0)
        decimals = 0;
    const locale_t previous = uselocale(CNumericLocale());
    // The first call, with no buffer, only measures the length. needed excludes the terminator,
    // hence the +1: 3.14159 with 2 decimals gives "3.14", needed 4, a buffer of 5.
    const int needed = std::snprintf(nullptr, 0, "%.*f", static_cast<int>(decimals), value);
    std::string text;
    if (needed > 0) {
        std::vector<char> buffer(static_cast<size_t>(needed) + 1);
        std::snprintf(buffer.data(), buffer.size(), "%.*f", static_cast<int>(decimals), value);
        text.assign(buffer.data(), static_cast<size_t>(needed));
    }
    // The previous thread locale is restored on every path, including the one where needed is not
    // positive and the text stays empty.
    uselocale(previous);
    return text;
}

int32 Trunc32(double value)
{
    const double t = std::trunc(value);
    // Negating the range test also rejects NaN, since every comparison with NaN is false. For
    // example, -2.7 gives -2 and 3e9 gives the lowest int32.
    if (!(t >= static_cast<double>(std::numeric_limits<int32>::min()) &&
          t <= static_cast<double>(std::numeric_limits<int32>::max())))
        return std::numeric_limits<int32>::min();
    return static_cast<int32>(t);
}

bool ToInt32Exact(double value, int32& out)
{
    // 2.5 fails the whole-number test and NaN fails the range test; in both cases out is left
    // untouched.
    if (!(value >= static_cast<double>(std::numeric_limits<int32>::min()) &&
          value <= static_cast<double>(std::numeric_limits<int32>::max())) ||
        std::trunc(value) != value)
        return false;
    out = static_cast<int32>(value);
    return true;
}
