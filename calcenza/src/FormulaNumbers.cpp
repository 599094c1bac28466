#include "FormulaNumbers.h"

#include <charconv>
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

/// The value printed with "%.*f" in the C locale.
std::string PrintBinaryFixed(double value, int32 decimals)
{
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

/// A finite value's magnitude as digits times a power of ten: digits holds no leading or trailing zeros
/// ("" for zero).
struct Decimal
{
    std::string digits;
    int32 exponent = 0;
};

/// The shortest decimal text of a finite value that reads back as the same double.
Decimal ShortestDecimal(double value)
{
    char buffer[64];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific);
    // "d.ddde+XX" or "de-XX"
    const char* p = buffer;
    Decimal d;
    for (; p < written.ptr && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            d.digits.push_back(*p);
    int exponent = 0;
    if (p < written.ptr) {
        const char* e = p + 1;
        if (*e == '+')
            ++e;
        std::from_chars(e, written.ptr, exponent);
    }
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    if (d.digits.empty())
        return Decimal();
    d.exponent = exponent - static_cast<int32>(d.digits.size()) + 1;
    return d;
}

/// Rounds a decimal at 10^-decimals, halves away from zero; false when it has no digit below that place.
bool RoundDecimal(Decimal& d, int32 decimals)
{
    const int64 lowest = -static_cast<int64>(decimals);
    if (d.digits.empty() || d.exponent >= lowest)
        return false;
    const int64 drop = lowest - d.exponent;
    const int64 size = static_cast<int64>(d.digits.size());
    if (drop > size) {
        d = Decimal(); // every digit lies below the first one dropped, which is 0
        return true;
    }
    const bool up = d.digits[static_cast<size_t>(size - drop)] >= '5';
    d.digits.resize(static_cast<size_t>(size - drop));
    d.exponent = static_cast<int32>(lowest);
    if (up) {
        size_t i = d.digits.size();
        while (i > 0 && d.digits[i - 1] == '9')
            d.digits[--i] = '0';
        if (i == 0)
            d.digits.insert(d.digits.begin(), '1');
        else
            ++d.digits[i - 1];
    }
    while (!d.digits.empty() && d.digits.back() == '0') {
        d.digits.pop_back();
        ++d.exponent;
    }
    if (d.digits.empty())
        d = Decimal();
    return true;
}

/// The double nearest a decimal's magnitude.
double ToDouble(const Decimal& d)
{
    if (d.digits.empty())
        return 0;
    const std::string text = d.digits + "e" + std::to_string(d.exponent);
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

/// A decimal written with a number of decimals; it has no digit below them.
std::string FixedText(const Decimal& d, int32 decimals)
{
    // The value times 10^decimals, a whole number.
    std::string whole = d.digits.empty() ? "0" : d.digits + std::string(static_cast<size_t>(d.exponent + decimals), '0');
    if (decimals <= 0)
        return whole;
    if (whole.size() <= static_cast<size_t>(decimals))
        whole.insert(0, static_cast<size_t>(decimals) + 1 - whole.size(), '0');
    whole.insert(whole.size() - static_cast<size_t>(decimals), 1, '.');
    return whole;
}

constexpr double kWholeFrom = 0x1p53;

} // namespace

std::string PrintFixed(double value, int32 decimals)
{
    if (decimals < 0)
        decimals = 0;
    if (!std::isfinite(value) || std::fabs(value) >= kWholeFrom)
        return PrintBinaryFixed(value, decimals);
    Decimal d = ShortestDecimal(value);
    RoundDecimal(d, decimals);
    std::string text = FixedText(d, decimals);
    // A negative value that rounds to zero shows without a sign.
    if (std::signbit(value) && !d.digits.empty())
        text.insert(text.begin(), '-');
    return text;
}

double RoundAtDecimals(double value, int32 decimals)
{
    if (!std::isfinite(value))
        return value;
    Decimal d = ShortestDecimal(value);
    if (!RoundDecimal(d, decimals))
        return value + 0.0;
    const double magnitude = ToDouble(d);
    // Adding +0 turns a negative zero into +0, which prints without a sign.
    return (std::signbit(value) ? -magnitude : magnitude) + 0.0;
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
