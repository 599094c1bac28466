#include "WideFormat.h"

#include <cstdint>
#include <cstdio>
#include <vector>

namespace platform {
namespace {

bool IsHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

/// Reads the decimal digits at p (advancing it) as a count, saturated at limit.
int ReadCount(const char16_t*& p, int limit)
{
    int n = 0;
    while (*p >= u'0' && *p <= u'9') {
        const int digit = *p++ - u'0';
        n = n > (limit - digit) / 10 ? limit : n * 10 + digit;
    }
    return n;
}

enum class Length { kNone, kHH, kH, kL, kLL, kBigL, kJ, kZ, kT, kWide };

/// One conversion of a format: its flags, width, precision, length and conversion character, the width and
/// precision given by '*' already taken from the arguments.
struct Conversion
{
    std::string flags;
    bool left = false;
    int width = -1;
    int precision = -1;
    Length length = Length::kNone;
    char16_t conv = 0;

    /// Without flags, width or precision.
    bool Plain() const { return flags.empty() && width < 0 && precision < 0; }
};

/// Reads the flags and the width (its sign a '-' flag, its size at most kMaxWideFormatWidth) at p.
void ParseFlagsAndWidth(const char16_t*& p, va_list& args, Conversion& c)
{
    while (*p == u'-' || *p == u'+' || *p == u' ' || *p == u'#' || *p == u'0')
        c.flags.push_back(static_cast<char>(*p++));
    c.left = c.flags.find('-') != std::string::npos;
    if (*p == u'*') {
        c.width = va_arg(args, int);
        if (c.width < 0) {
            c.left = true;
            c.flags.push_back('-');
            c.width = c.width < -kMaxWideFormatWidth ? kMaxWideFormatWidth : -c.width;
        }
        ++p;
    } else if (*p >= u'0' && *p <= u'9') {
        c.width = ReadCount(p, kMaxWideFormatWidth);
    }
    if (c.width > kMaxWideFormatWidth)
        c.width = kMaxWideFormatWidth;
}

/// Reads the precision at p, at most the rules' limit; a negative one given by '*' counts as none.
void ParsePrecision(const char16_t*& p, va_list& args, const WideFormatRules& rules, Conversion& c)
{
    if (*p != u'.')
        return;
    ++p;
    if (*p == u'*') {
        c.precision = va_arg(args, int);
        if (c.precision < 0)
            c.precision = -1;
        else if (c.precision > rules.precisionLimit)
            c.precision = rules.precisionLimit;
        ++p;
    } else {
        c.precision = ReadCount(p, rules.precisionLimit);
    }
}

/// Reads a length letter that may stand twice ("h" and "hh", "l" and "ll") at p.
Length OnceOrTwice(const char16_t*& p, Length once, Length twice)
{
    const char16_t letter = *p++;
    if (*p != letter)
        return once;
    ++p;
    return twice;
}

/// Reads the length modifier at p, C's and the Windows runtime's ("I64", "I32", "I", "w").
Length ParseLength(const char16_t*& p, const WideFormatRules& rules)
{
    switch (*p) {
    case u'h': return OnceOrTwice(p, Length::kH, Length::kHH);
    case u'l': return OnceOrTwice(p, Length::kL, Length::kLL);
    case u'q':
        if (!rules.qIsLength)
            return Length::kNone;
        ++p;
        return Length::kLL;
    case u'L': ++p; return Length::kBigL;
    case u'j': ++p; return Length::kJ;
    case u'z': ++p; return Length::kZ;
    case u't': ++p; return Length::kT;
    case u'w': ++p; return Length::kWide;
    case u'I':
        if (p[1] == u'6' && p[2] == u'4') {
            p += 3;
            return Length::kLL;
        }
        if (p[1] == u'3' && p[2] == u'2') {
            p += 3;
            return Length::kNone;
        }
        ++p;
        return Length::kZ;
    default: return Length::kNone;
    }
}

/// Parses one conversion after its '%' at p, taking a '*' width or precision from args, and leaves p after
/// it; false, with p at the end, when the format ends before the conversion character.
bool ParseConversion(const char16_t*& p, va_list& args, const WideFormatRules& rules, Conversion& c)
{
    ParseFlagsAndWidth(p, args, c);
    ParsePrecision(p, args, rules, c);
    c.length = ParseLength(p, rules);
    c.conv = *p;
    if (!c.conv)
        return false;
    ++p;
    return true;
}

void Pad(std::u16string& out, int width, std::size_t length)
{
    if (width > 0 && static_cast<std::size_t>(width) > length)
        out.append(static_cast<std::size_t>(width) - length, u' ');
}

/// Appends the units of text padded with blanks to the width (after them when left is set).
void AppendPadded(std::u16string& out, const char16_t* text, std::size_t length, int width, bool left)
{
    if (!left)
        Pad(out, width, length);
    out.append(text, length);
    if (left)
        Pad(out, width, length);
}

void AppendPadded(std::u16string& out, const std::u16string& text, int width, bool left)
{
    AppendPadded(out, text.data(), text.size(), width, left);
}

/// Appends what the C runtime prints for a narrow conversion of one value (ASCII); nothing when it fails.
template <class T>
void AppendPrinted(std::u16string& out, const std::string& conversion, T value)
{
    char small[128];
    const int n = std::snprintf(small, sizeof small, conversion.c_str(), value);
    if (n < 0)
        return;
    if (static_cast<std::size_t>(n) < sizeof small) {
        out.append(small, small + n);
        return;
    }
    std::vector<char> big(static_cast<std::size_t>(n) + 1);
    std::snprintf(big.data(), big.size(), conversion.c_str(), value);
    out.append(big.data(), big.data() + n);
}

/// The narrow conversion of a number: "%", the flags, the width and the precision (each at most the rules'
/// number limit), then the length and conversion text given.
std::string NumberConversion(const Conversion& c, const WideFormatRules& rules, const std::string& tail)
{
    std::string conversion = "%" + c.flags;
    if (c.width >= 0)
        conversion += std::to_string(c.width > rules.numberLimit ? rules.numberLimit : c.width);
    if (c.precision >= 0)
        conversion += "." + std::to_string(c.precision > rules.numberLimit ? rules.numberLimit : c.precision);
    return conversion + tail;
}

/// A plain decimal number ("%d" or "%u" without flags, width or precision), as the C runtime prints it.
void AppendDecimal(std::u16string& out, unsigned long long magnitude, bool negative)
{
    char16_t digits[24];
    char16_t* first = digits + sizeof digits / sizeof digits[0];
    do {
        *--first = static_cast<char16_t>(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (negative)
        *--first = u'-';
    out.append(first, static_cast<std::size_t>(digits + sizeof digits / sizeof digits[0] - first));
}

/// Whether a plain "%d", "%i" or "%u" of this length is printed without the C runtime.
bool IsPlainDecimal(const Conversion& c)
{
    return c.Plain() && (c.length == Length::kNone || c.length == Length::kL || c.length == Length::kLL);
}

void FormatSigned(std::u16string& out, const Conversion& c, const WideFormatRules& rules, va_list& args)
{
    long long v;
    switch (c.length) {
    case Length::kHH: v = static_cast<signed char>(va_arg(args, int)); break;
    case Length::kH: v = static_cast<short>(va_arg(args, int)); break;
    case Length::kL: v = va_arg(args, long); break;
    case Length::kLL: v = va_arg(args, long long); break;
    case Length::kJ: v = va_arg(args, intmax_t); break;
    case Length::kZ:
    case Length::kT: v = va_arg(args, ptrdiff_t); break;
    default: v = va_arg(args, int); break;
    }
    if (IsPlainDecimal(c))
        AppendDecimal(out, v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v),
                      v < 0);
    else
        AppendPrinted(out, NumberConversion(c, rules, "lld"), v);
}

void FormatUnsigned(std::u16string& out, const Conversion& c, const WideFormatRules& rules, va_list& args)
{
    unsigned long long v;
    switch (c.length) {
    case Length::kHH: v = static_cast<unsigned char>(va_arg(args, unsigned)); break;
    case Length::kH: v = static_cast<unsigned short>(va_arg(args, unsigned)); break;
    case Length::kL: v = va_arg(args, unsigned long); break;
    case Length::kLL: v = va_arg(args, unsigned long long); break;
    case Length::kJ: v = va_arg(args, uintmax_t); break;
    case Length::kZ: v = va_arg(args, size_t); break;
    case Length::kT: v = static_cast<unsigned long long>(va_arg(args, ptrdiff_t)); break;
    default: v = va_arg(args, unsigned); break;
    }
    if (c.conv == u'u' && IsPlainDecimal(c))
        AppendDecimal(out, v, false);
    else
        AppendPrinted(out, NumberConversion(c, rules, std::string("ll") + static_cast<char>(c.conv)), v);
}

void FormatFloating(std::u16string& out, const Conversion& c, const WideFormatRules& rules, va_list& args)
{
    if (c.length == Length::kBigL)
        AppendPrinted(out, NumberConversion(c, rules, std::string("L") + static_cast<char>(c.conv)),
                      va_arg(args, long double));
    else
        AppendPrinted(out, NumberConversion(c, rules, std::string(1, static_cast<char>(c.conv))), va_arg(args, double));
}

void FormatPointer(std::u16string& out, const Conversion& c, const WideFormatRules& rules, va_list& args)
{
    AppendPrinted(out, rules.pointerTakesFlags ? NumberConversion(c, rules, "p") : std::string("%p"),
                  va_arg(args, void*));
}

/// Whether a "%c" or "%s" takes narrow text under the rules.
bool TakesNarrow(const Conversion& c, const WideFormatRules& rules)
{
    const bool upper = c.conv == u'C' || c.conv == u'S';
    if (rules.narrowForms == NarrowForms::kUpperCaseOrShort)
        return upper || c.length == Length::kH || c.length == Length::kHH;
    return upper ? c.length != Length::kL && c.length != Length::kWide : c.length == Length::kH;
}

void FormatCharacter(std::u16string& out, const Conversion& c, const WideFormatRules& rules, va_list& args)
{
    const int v = va_arg(args, int);
    AppendPadded(out, TakesNarrow(c, rules) ? rules.narrowChar(v) : std::u16string(1, static_cast<char16_t>(v)),
                 c.width, c.left);
}

/// How many of the first units of text to keep: at most precision of them (-1: all), never cutting a surrogate
/// pair in two. Reads no unit past the precision: the text need not end there.
std::size_t UnitsWithin(const char16_t* text, int precision)
{
    std::size_t n = 0;
    while ((precision < 0 || n < static_cast<std::size_t>(precision)) && text[n])
        ++n;
    if (precision >= 0 && n == static_cast<std::size_t>(precision) && n > 0 && IsHighSurrogate(text[n - 1]))
        --n;
    return n;
}

void FormatString(std::u16string& out, const Conversion& c, const WideFormatRules& rules, va_list& args)
{
    const char16_t* wide = u"(null)";
    if (TakesNarrow(c, rules)) {
        const char* s = va_arg(args, const char*);
        if (s) {
            AppendPadded(out, rules.narrowString(s, c.precision), c.width, c.left);
            return;
        }
    } else if (const char16_t* s = va_arg(args, const char16_t*)) {
        wide = s;
    }
    AppendPadded(out, wide, UnitsWithin(wide, c.precision), c.width, c.left);
}

/// Formats one item, taking its value from args; false for a conversion character it does not know.
bool FormatItem(std::u16string& out, const Conversion& c, const WideFormatRules& rules, va_list& args)
{
    switch (c.conv) {
    case u'd':
    case u'i': FormatSigned(out, c, rules, args); return true;
    case u'u':
    case u'o':
    case u'x':
    case u'X': FormatUnsigned(out, c, rules, args); return true;
    case u'f':
    case u'F':
    case u'e':
    case u'E':
    case u'g':
    case u'G':
    case u'a':
    case u'A': FormatFloating(out, c, rules, args); return true;
    case u'p': FormatPointer(out, c, rules, args); return true;
    case u'c':
    case u'C': FormatCharacter(out, c, rules, args); return true;
    case u's':
    case u'S': FormatString(out, c, rules, args); return true;
    case u'n': (void)va_arg(args, void*); return true;
    default: return false;
    }
}

} // namespace

void AppendWideFormatV(std::u16string& out, const char16_t* format, va_list argsIn, const WideFormatRules& rules,
                       std::size_t maxUnits)
{
    if (!format)
        return;
    va_list args;
    va_copy(args, argsIn);
    const std::size_t start = out.size();
    const char16_t* p = format;
    while (*p && out.size() - start <= maxUnits) {
        if (*p != u'%') {
            const char16_t* text = p;
            while (*p && *p != u'%')
                ++p;
            out.append(text, static_cast<std::size_t>(p - text));
            continue;
        }
        const char16_t* conversionStart = p++;
        if (*p == u'%') {
            out.push_back(u'%');
            ++p;
            continue;
        }
        Conversion c;
        if (!ParseConversion(p, args, rules, c)) {
            out.append(conversionStart, p); // a conversion cut off by the end of the format is written as it stands
            break;
        }
        if (!FormatItem(out, c, rules, args))
            out.append(conversionStart, p); // an unknown conversion is written as it stands
    }
    va_end(args);
    if (out.size() - start > maxUnits) {
        std::size_t length = start + maxUnits;
        if (length > start && IsHighSurrogate(out[length - 1]))
            --length;
        out.resize(length);
    }
}

} // namespace platform
