#include "QvWideFormat.h"

#include "WideString.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace {

/// The widest field a width asks for.
constexpr int kMaxWidth = 4096;

/// Reads the decimal digits at p (advancing it) as a count, saturated at limit.
int ReadCount(const UTF16TextChar*& p, int limit)
{
    int n = 0;
    while (*p >= u'0' && *p <= u'9') {
        const int digit = *p++ - u'0';
        n = n > (limit - digit) / 10 ? limit : n * 10 + digit;
    }
    return n;
}

enum class Length { kNone, kHH, kH, kL, kLL, kBigL, kJ, kZ, kT, kWide };

void AppendASCII(std::u16string& out, const char* text, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        out.push_back(static_cast<unsigned char>(text[i]));
}

/// Narrow text as UTF-16: UTF-8 when it is valid UTF-8, else the system script.
std::u16string NarrowToUTF16(const char* text, size_t n)
{
    const std::string s(text, n);
    WideString w;
    w.SetUTF8String(s);
    if (w.GetUTF8String() == s)
        return w.UTF16();
    return SystemScriptToUTF16(s.c_str());
}

/// A plain decimal number ("%d" or "%u" without flags, width or precision), as the C runtime prints it.
void AppendDecimal(std::u16string& out, unsigned long long magnitude, bool negative)
{
    UTF16TextChar digits[24];
    int n = 0;
    do {
        digits[n++] = static_cast<UTF16TextChar>(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (negative)
        out.push_back(u'-');
    while (n > 0)
        out.push_back(digits[--n]);
}

void Pad(std::u16string& out, int width, size_t length)
{
    for (size_t i = length; static_cast<long>(i) < width; ++i)
        out.push_back(u' ');
}

void AppendPadded(std::u16string& out, const std::u16string& text, int width, int precision, bool left)
{
    size_t n = text.size();
    if (precision >= 0 && static_cast<size_t>(precision) < n) {
        n = static_cast<size_t>(precision);
        if (n > 0 && text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF)
            --n; // never cut a surrogate pair in two
    }
    if (!left)
        Pad(out, width, n);
    out.append(text, 0, n);
    if (left)
        Pad(out, width, n);
}

/// One conversion of a format: its flags, width, precision, length and conversion character, the width and
/// precision given by '*' already taken from the arguments.
struct Conversion
{
    std::string flags;
    bool left = false;
    int width = -1;
    int precision = -1;
    Length length = Length::kNone;
    UTF16TextChar conv = 0;

    /// Without flags, width or precision.
    bool Plain() const { return flags.empty() && width < 0 && precision < 0; }
};

/// Reads the flags and the width (its sign a '-' flag, its size at most kMaxWidth) at p.
void ParseFlagsAndWidth(const UTF16TextChar*& p, va_list& args, Conversion& c)
{
    while (*p == u'-' || *p == u'+' || *p == u' ' || *p == u'#' || *p == u'0')
        c.flags.push_back(static_cast<char>(*p++));
    c.left = c.flags.find('-') != std::string::npos;
    if (*p == u'*') {
        c.width = va_arg(args, int);
        if (c.width < 0) {
            c.left = true;
            c.flags.push_back('-');
            c.width = c.width < -kMaxWidth ? kMaxWidth : -c.width;
        }
        ++p;
    } else if (*p >= u'0' && *p <= u'9') {
        c.width = ReadCount(p, kMaxWidth);
    }
    if (c.width > kMaxWidth)
        c.width = kMaxWidth;
}

/// Reads the precision at p; a negative one given by '*' counts as none.
void ParsePrecision(const UTF16TextChar*& p, va_list& args, Conversion& c)
{
    if (*p != u'.')
        return;
    ++p;
    if (*p == u'*') {
        c.precision = va_arg(args, int);
        if (c.precision < 0)
            c.precision = -1;
        ++p;
    } else {
        c.precision = ReadCount(p, INT_MAX);
    }
}

/// Reads a length letter that may stand twice ("h" and "hh", "l" and "ll") at p.
Length OnceOrTwice(const UTF16TextChar*& p, Length once, Length twice)
{
    const UTF16TextChar letter = *p++;
    if (*p != letter)
        return once;
    ++p;
    return twice;
}

/// Reads the length modifier at p, C's and the Windows runtime's ("I64", "I32", "I", "w").
Length ParseLength(const UTF16TextChar*& p)
{
    switch (*p) {
    case u'h': return OnceOrTwice(p, Length::kH, Length::kHH);
    case u'l': return OnceOrTwice(p, Length::kL, Length::kLL);
    case u'q': ++p; return Length::kLL;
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
bool ParseConversion(const UTF16TextChar*& p, va_list& args, Conversion& c)
{
    ParseFlagsAndWidth(p, args, c);
    ParsePrecision(p, args, c);
    c.length = ParseLength(p);
    c.conv = *p;
    if (!c.conv)
        return false;
    ++p;
    return true;
}

/// The narrow conversion of a number, its width and precision at most 300: numbers are printed into a fixed
/// buffer.
std::string NarrowNumberFormat(const Conversion& c, const char* lengthText)
{
    std::string conversion = "%" + c.flags;
    if (c.width >= 0)
        conversion += std::to_string(c.width > 300 ? 300 : c.width);
    if (c.precision >= 0)
        conversion += "." + std::to_string(c.precision > 300 ? 300 : c.precision);
    conversion += lengthText;
    conversion.push_back(static_cast<char>(c.conv));
    return conversion;
}

/// Appends what the C runtime prints for a narrow format and one value; nothing when it fails.
template <class T>
void AppendPrinted(std::u16string& out, const char* format, T value)
{
    char buffer[1024];
    const int n = std::snprintf(buffer, sizeof buffer, format, value);
    if (n >= 0 && static_cast<size_t>(n) < sizeof buffer)
        AppendASCII(out, buffer, static_cast<size_t>(n));
}

template <class T>
void AppendNumber(std::u16string& out, const Conversion& c, const char* lengthText, T value)
{
    AppendPrinted(out, NarrowNumberFormat(c, lengthText).c_str(), value);
}

/// Whether a plain "%d", "%i" or "%u" of this length is printed without the C runtime.
bool IsPlainDecimal(const Conversion& c)
{
    return c.Plain() && (c.length == Length::kNone || c.length == Length::kL || c.length == Length::kLL);
}

void FormatSigned(std::u16string& out, const Conversion& c, va_list& args)
{
    if (IsPlainDecimal(c)) {
        const long long v = c.length == Length::kLL ? va_arg(args, long long)
                            : c.length == Length::kL ? va_arg(args, long)
                                                     : va_arg(args, int);
        AppendDecimal(out, v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v),
                      v < 0);
        return;
    }
    switch (c.length) {
    case Length::kLL: AppendNumber(out, c, "ll", va_arg(args, long long)); break;
    case Length::kL: AppendNumber(out, c, "l", va_arg(args, long)); break;
    case Length::kJ: AppendNumber(out, c, "j", va_arg(args, intmax_t)); break;
    case Length::kZ: AppendNumber(out, c, "z", va_arg(args, ptrdiff_t)); break;
    case Length::kT: AppendNumber(out, c, "t", va_arg(args, ptrdiff_t)); break;
    case Length::kH: AppendNumber(out, c, "h", va_arg(args, int)); break;
    case Length::kHH: AppendNumber(out, c, "hh", va_arg(args, int)); break;
    default: AppendNumber(out, c, "", va_arg(args, int)); break;
    }
}

void FormatUnsigned(std::u16string& out, const Conversion& c, va_list& args)
{
    if (c.conv == u'u' && IsPlainDecimal(c)) {
        const unsigned long long v = c.length == Length::kLL ? va_arg(args, unsigned long long)
                                     : c.length == Length::kL ? va_arg(args, unsigned long)
                                                              : va_arg(args, unsigned int);
        AppendDecimal(out, v, false);
        return;
    }
    switch (c.length) {
    case Length::kLL: AppendNumber(out, c, "ll", va_arg(args, unsigned long long)); break;
    case Length::kL: AppendNumber(out, c, "l", va_arg(args, unsigned long)); break;
    case Length::kJ: AppendNumber(out, c, "j", va_arg(args, uintmax_t)); break;
    case Length::kZ: AppendNumber(out, c, "z", va_arg(args, size_t)); break;
    case Length::kT: AppendNumber(out, c, "t", va_arg(args, ptrdiff_t)); break;
    case Length::kH: AppendNumber(out, c, "h", va_arg(args, unsigned int)); break;
    case Length::kHH: AppendNumber(out, c, "hh", va_arg(args, unsigned int)); break;
    default: AppendNumber(out, c, "", va_arg(args, unsigned int)); break;
    }
}

void FormatCharacter(std::u16string& out, const Conversion& c, va_list& args)
{
    const int v = va_arg(args, int);
    std::u16string one;
    if (c.conv == u'C' || c.length == Length::kH || c.length == Length::kHH) {
        const char narrow[2] = {static_cast<char>(v), 0};
        one = SystemScriptToUTF16(narrow);
    } else {
        one.push_back(static_cast<UTF16TextChar>(v));
    }
    AppendPadded(out, one, c.width, -1, c.left);
}

void FormatString(std::u16string& out, const Conversion& c, va_list& args)
{
    const bool narrow = c.conv == u'S' || c.length == Length::kH || c.length == Length::kHH;
    if (narrow) {
        const char* s = va_arg(args, const char*);
        if (!s) {
            AppendPadded(out, u"(null)", c.width, c.precision, c.left);
            return;
        }
        size_t n = 0;
        while (s[n] && (c.precision < 0 || n < static_cast<size_t>(c.precision)))
            ++n;
        AppendPadded(out, NarrowToUTF16(s, n), c.width, -1, c.left);
        return;
    }
    const UTF16TextChar* s = va_arg(args, const UTF16TextChar*);
    if (!s) {
        AppendPadded(out, u"(null)", c.width, c.precision, c.left);
        return;
    }
    // Never a unit past the precision: the text need not end there.
    size_t n = 0;
    while ((c.precision < 0 || n < static_cast<size_t>(c.precision)) && s[n])
        ++n;
    if (c.precision >= 0 && n == static_cast<size_t>(c.precision) && n > 0 && s[n - 1] >= 0xD800 && s[n - 1] <= 0xDBFF)
        --n; // never cut a surrogate pair in two
    AppendPadded(out, std::u16string(s, n), c.width, -1, c.left);
}

/// Formats one item, taking its value from args; false for a conversion character it does not know.
bool FormatItem(std::u16string& out, const Conversion& c, va_list& args)
{
    switch (c.conv) {
    case u'd':
    case u'i': FormatSigned(out, c, args); return true;
    case u'u':
    case u'o':
    case u'x':
    case u'X': FormatUnsigned(out, c, args); return true;
    case u'f':
    case u'F':
    case u'e':
    case u'E':
    case u'g':
    case u'G':
    case u'a':
    case u'A':
        if (c.length == Length::kBigL)
            AppendNumber(out, c, "L", va_arg(args, long double));
        else
            AppendNumber(out, c, "", va_arg(args, double));
        return true;
    case u'p': AppendPrinted(out, "%p", va_arg(args, void*)); return true;
    case u'c':
    case u'C': FormatCharacter(out, c, args); return true;
    case u's':
    case u'S': FormatString(out, c, args); return true;
    case u'n': (void)va_arg(args, void*); return true;
    default: return false;
    }
}

} // namespace

namespace QvWideFormat {

void AppendV(std::u16string& out, const UTF16TextChar* format, va_list argsIn)
{
    if (!format)
        return;
    va_list args;
    va_copy(args, argsIn);
    const UTF16TextChar* p = format;
    while (*p) {
        if (*p != u'%') {
            out.push_back(*p++);
            continue;
        }
        const UTF16TextChar* start = p++;
        if (*p == u'%') {
            out.push_back(u'%');
            ++p;
            continue;
        }
        Conversion c;
        if (!ParseConversion(p, args, c)) {
            out.append(start, p); // an incomplete conversion at the end is written as it stands
            break;
        }
        if (!FormatItem(out, c, args))
            out.append(start, p); // unknown conversion: written as it stands
    }
    va_end(args);
}

void Append(std::u16string& out, const UTF16TextChar* format, ...)
{
    va_list args;
    va_start(args, format);
    AppendV(out, format, args);
    va_end(args);
}

std::string ToUTF8(const std::u16string& text)
{
    std::string out;
    AppendUTF8(out, text);
    return out;
}

void AppendUTF8(std::string& out, const std::u16string& text)
{
    // At most three bytes per unit: a pair of units gives four.
    const size_t before = out.size();
    out.resize(before + text.size() * 3);
    char* o = &out[before];
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t c = text[i];
        if (c < 0x80) {
            *o++ = static_cast<char>(c);
            continue;
        }
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        if (c < 0x800) {
            *o++ = static_cast<char>(0xC0 | (c >> 6));
            *o++ = static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            *o++ = static_cast<char>(0xE0 | (c >> 12));
            *o++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *o++ = static_cast<char>(0x80 | (c & 0x3F));
        } else {
            *o++ = static_cast<char>(0xF0 | (c >> 18));
            *o++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            *o++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *o++ = static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    out.resize(static_cast<size_t>(o - out.data()));
}

} // namespace QvWideFormat
