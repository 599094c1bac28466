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
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return c;
}

} // namespace

std::string PrintFixed(double value, int32 decimals)
{
    if (decimals < 0)
        decimals = 0;
    const locale_t previous = uselocale(CNumericLocale());
    const int needed = std::snprintf(nullptr, 0, "%.*f", static_cast<int>(decimals), value);
    std::string text;
    if (needed > 0) {
        std::vector<char> buffer(static_cast<size_t>(needed) + 1);
        std::snprintf(buffer.data(), buffer.size(), "%.*f", static_cast<int>(decimals), value);
        text.assign(buffer.data(), static_cast<size_t>(needed));
    }
    uselocale(previous);
    return text;
}

double RoundHalfAwayFromZero(double value)
{
    const double magnitude = std::fabs(value);
    if (!(magnitude < 0x1p52))
        return value;
    const double whole = std::trunc(value);
    const double fraction = magnitude - std::fabs(whole);
    const bool half = fraction >= 0.5 || 0.5 - fraction <= magnitude * 4 * std::numeric_limits<double>::epsilon();
    // Adding +0 turns a negative zero into +0, which prints without a sign.
    return (half ? whole + std::copysign(1.0, value) : whole) + 0.0;
}

double TruncateTowardZero(double value)
{
    return std::trunc(value) + 0.0;
}

bool ToInt32Exact(double value, int32& out)
{
    if (!(value >= static_cast<double>(std::numeric_limits<int32>::min()) &&
          value <= static_cast<double>(std::numeric_limits<int32>::max())) ||
        std::trunc(value) != value)
        return false;
    out = static_cast<int32>(value);
    return true;
}
