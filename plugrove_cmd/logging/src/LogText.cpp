#include "ulmo/LogText.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace ulmo {
namespace {

bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

bool Utf8ToUtf16(const char* s, std::size_t n, std::u16string& out)
{
    out.clear();
    out.reserve(n);
    const auto* p = reinterpret_cast<const unsigned char*>(s);
    std::size_t i = 0;
    while (i < n) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            out += char16_t(b);
            ++i;
            continue;
        }
        int extra;
        char32_t cp;
        char32_t min;
        if ((b & 0xE0) == 0xC0) {
            extra = 1, cp = b & 0x1F, min = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            extra = 2, cp = b & 0x0F, min = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            extra = 3, cp = b & 0x07, min = 0x10000;
        } else {
            return false;
        }
        if (i + std::size_t(extra) >= n)
            return false;
        for (int k = 1; k <= extra; ++k) {
            const unsigned char c = p[i + k];
            if ((c & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (c & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += char16_t(0xD800 + (cp >> 10));
            out += char16_t(0xDC00 + (cp & 0x3FF));
        } else {
            out += char16_t(cp);
        }
        i += extra + 1;
    }
    return true;
}

bool Utf16ToUtf8(const char16_t* s, std::size_t n, std::string& out)
{
    out.clear();
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        char32_t cp = s[i];
        if (IsHighSurrogate(s[i])) {
            if (i + 1 >= n || !IsLowSurrogate(s[i + 1]))
                return false;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (IsLowSurrogate(s[i])) {
            return false;
        }
        if (cp < 0x80) {
            out += char(cp);
        } else if (cp < 0x800) {
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += char(0xE0 | (cp >> 12));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        } else {
            out += char(0xF0 | (cp >> 18));
            out += char(0x80 | ((cp >> 12) & 0x3F));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
    }
    return true;
}

void CutWide(std::u16string& text, std::size_t maxUnits)
{
    if (text.size() <= maxUnits)
        return;
    std::size_t len = maxUnits;
    if (len > 0 && IsHighSurrogate(text[len - 1]))
        --len;
    text.resize(len);
}

/// Appends text padded to width with blanks (left-aligned when left is set).
void AppendPadded(std::u16string& out, const std::u16string& text, int width, bool left)
{
    const std::size_t pad = width > 0 && std::size_t(width) > text.size() ? std::size_t(width) - text.size() : 0;
    if (!left)
        out.append(pad, u' ');
    out += text;
    if (left)
        out.append(pad, u' ');
}

/// Prints one conversion with the C library and appends it (the result is ASCII).
template <typename T> void AppendPrinted(std::u16string& out, const std::string& directive, T value)
{
    char small[128];
    int n = std::snprintf(small, sizeof small, directive.c_str(), value);
    if (n < 0)
        return;
    if (std::size_t(n) < sizeof small) {
        out.append(small, small + n);
        return;
    }
    std::vector<char> big(std::size_t(n) + 1);
    std::snprintf(big.data(), big.size(), directive.c_str(), value);
    out.append(big.data(), big.data() + n);
}

constexpr int kMaxWidth = 4096;

enum class Length { kNone, kHH, kH, kL, kLL, kJ, kZ, kT, kBigL, kWide };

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
};

/// Reads the decimal digits at p (advancing it) as a count, saturated at kMaxWidth.
int ReadCount(const char16_t*& p)
{
    int n = 0;
    while (*p >= u'0' && *p <= u'9')
        n = std::min(kMaxWidth, n * 10 + (*p++ - u'0'));
    return n;
}

/// Reads the flags and the width (its sign a '-' flag, its size at most kMaxWidth) at p.
void ParseFlagsAndWidth(const char16_t*& p, va_list& args, Conversion& c)
{
    while (*p == u'-' || *p == u'+' || *p == u' ' || *p == u'#' || *p == u'0') {
        if (*p == u'-')
            c.left = true;
        c.flags += char(*p++);
    }
    if (*p == u'*') {
        c.width = va_arg(args, int);
        if (c.width < 0) {
            c.left = true;
            c.flags += '-';
            c.width = c.width == INT32_MIN ? kMaxWidth : -c.width;
        }
        ++p;
    } else if (*p >= u'0' && *p <= u'9') {
        c.width = ReadCount(p);
    }
    c.width = std::min(c.width, kMaxWidth);
}

/// Reads the precision at p, at most kMaxWidth; a negative one given by '*' counts as none.
void ParsePrecision(const char16_t*& p, va_list& args, Conversion& c)
{
    if (*p != u'.')
        return;
    ++p;
    if (*p == u'*') {
        c.precision = va_arg(args, int);
        ++p;
    } else {
        c.precision = ReadCount(p);
    }
    c.precision = std::min(c.precision, kMaxWidth);
}

/// Reads the length modifier at p, C's and the Windows runtime's ("I64", "I32", "I", "w").
Length ParseLength(const char16_t*& p)
{
    switch (*p) {
    case u'h':
        ++p;
        return *p == u'h' ? (++p, Length::kHH) : Length::kH;
    case u'l':
        ++p;
        return *p == u'l' ? (++p, Length::kLL) : Length::kL;
    case u'j': ++p; return Length::kJ;
    case u'z': ++p; return Length::kZ;
    case u't': ++p; return Length::kT;
    case u'L': ++p; return Length::kBigL;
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
bool ParseConversion(const char16_t*& p, va_list& args, Conversion& c)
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

/// The narrow conversion for the C library: "%", the flags, the width and the precision, then the length
/// and conversion text given.
std::string Directive(const Conversion& c, const std::string& tail)
{
    std::string directive = "%" + c.flags;
    if (c.width >= 0)
        directive += std::to_string(c.width);
    if (c.precision >= 0)
        directive += "." + std::to_string(c.precision);
    return directive + tail;
}

void FormatSigned(std::u16string& out, const Conversion& c, va_list& args)
{
    long long v;
    switch (c.length) {
    case Length::kHH: v = static_cast<signed char>(va_arg(args, int)); break;
    case Length::kH: v = static_cast<short>(va_arg(args, int)); break;
    case Length::kL: v = va_arg(args, long); break;
    case Length::kLL: v = va_arg(args, long long); break;
    case Length::kJ: v = va_arg(args, intmax_t); break;
    case Length::kZ: v = static_cast<long long>(va_arg(args, size_t)); break;
    case Length::kT: v = va_arg(args, ptrdiff_t); break;
    default: v = va_arg(args, int); break;
    }
    AppendPrinted(out, Directive(c, "lld"), v);
}

void FormatUnsigned(std::u16string& out, const Conversion& c, va_list& args)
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
    AppendPrinted(out, Directive(c, std::string("ll") + char(c.conv)), v);
}

void FormatFloating(std::u16string& out, const Conversion& c, va_list& args)
{
    if (c.length == Length::kBigL)
        AppendPrinted(out, Directive(c, std::string("L") + char(c.conv)), va_arg(args, long double));
    else
        AppendPrinted(out, Directive(c, std::string(1, char(c.conv))), va_arg(args, double));
}

/// Whether a "%c" or "%s" takes narrow text: "%C" and "%S" unless "l" or "w" makes them wide, "%c" and "%s"
/// with "h".
bool TakesNarrow(const Conversion& c)
{
    const bool upper = c.conv == u'C' || c.conv == u'S';
    return upper ? (c.length != Length::kL && c.length != Length::kWide) : c.length == Length::kH;
}

void FormatCharacter(std::u16string& out, const Conversion& c, va_list& args)
{
    const int v = va_arg(args, int);
    const char16_t unit = TakesNarrow(c) ? char16_t(static_cast<unsigned char>(v)) : char16_t(v);
    AppendPadded(out, std::u16string(1, unit), c.width, c.left);
}

void FormatString(std::u16string& out, const Conversion& c, va_list& args)
{
    std::u16string text;
    if (TakesNarrow(c)) {
        const char* s = va_arg(args, const char*);
        text = s ? FromUtf8(s) : u"(null)";
    } else {
        const char16_t* s = va_arg(args, const char16_t*);
        text = s ? std::u16string(s) : u"(null)";
    }
    if (c.precision >= 0)
        CutWide(text, std::size_t(c.precision));
    AppendPadded(out, text, c.width, c.left);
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
    case u'e':
    case u'E':
    case u'f':
    case u'F':
    case u'g':
    case u'G':
    case u'a':
    case u'A': FormatFloating(out, c, args); return true;
    case u'p': AppendPrinted(out, Directive(c, "p"), va_arg(args, void*)); return true;
    case u'c':
    case u'C': FormatCharacter(out, c, args); return true;
    case u's':
    case u'S': FormatString(out, c, args); return true;
    case u'n': (void)va_arg(args, void*); return true;
    default: return false;
    }
}

} // namespace

std::u16string FromUtf8(const char* text)
{
    if (!text)
        return {};
    std::u16string out;
    return Utf8ToUtf16(text, std::strlen(text), out) ? out : std::u16string();
}

std::u16string FromUtf8(const std::string& text)
{
    std::u16string out;
    return Utf8ToUtf16(text.data(), text.size(), out) ? out : std::u16string();
}

std::string ToUtf8(const char16_t* text)
{
    return text ? ToUtf8(std::u16string(text)) : std::string();
}

std::string ToUtf8(const std::u16string& text)
{
    std::string out;
    return Utf16ToUtf8(text.data(), text.size(), out) ? out : std::string();
}

std::string FormatNarrow(const char* format, va_list args, std::size_t maxBytes)
{
    // Room for one more character than may be kept, so that a cut can find the character boundary.
    std::vector<char> buf(maxBytes + 5);
    const int n = std::vsnprintf(buf.data(), buf.size(), format, args);
    if (n < 0)
        return {};
    std::size_t len = std::min<std::size_t>(std::size_t(n), buf.size() - 1);
    if (len > maxBytes) {
        len = maxBytes;
        while (len > 0 && (static_cast<unsigned char>(buf[len]) & 0xC0) == 0x80)
            --len;
    }
    return std::string(buf.data(), len);
}

std::u16string FormatWide(const char16_t* format, va_list argsIn, std::size_t maxUnits)
{
    va_list args;
    va_copy(args, argsIn);
    std::u16string out;
    const char16_t* p = format;
    while (*p && out.size() <= maxUnits) {
        if (*p != u'%') {
            out += *p++;
            continue;
        }
        const char16_t* start = p++;
        if (*p == u'%') {
            out += u'%';
            ++p;
            continue;
        }
        Conversion c;
        if (!ParseConversion(p, args, c)) {
            out.append(start, p); // a conversion cut off by the end of the format is written as it stands
            break;
        }
        if (!FormatItem(out, c, args))
            out.append(start, p); // an unknown conversion is written as it stands
    }
    va_end(args);
    CutWide(out, maxUnits);
    return out;
}

std::u16string MaskTags(std::u16string message)
{
    static const char16_t* const kKeys[] = {u"proxyusername", u"proxy-user",     u"proxyuser",     u"user",
                                            u"username",      u"proxy-password", u"proxypassword", u"password"};
    std::u16string lower = message;
    for (char16_t& c : lower)
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c + (u'a' - u'A'));
    for (const char16_t* key : kKeys) {
        const std::u16string open = u"<" + std::u16string(key) + u">";
        const std::u16string close = u"</" + std::u16string(key) + u">";
        std::size_t from = 0;
        for (;;) {
            const std::size_t o = lower.find(open, from);
            if (o == std::u16string::npos)
                break;
            const std::size_t valueStart = o + open.size();
            std::size_t c = lower.find(close, valueStart);
            if (c == std::u16string::npos)
                break;
            if (c != valueStart) {
                message.replace(valueStart, c - valueStart, u"****");
                lower.replace(valueStart, c - valueStart, u"****");
                c = valueStart + 4;
            }
            from = c + close.size();
        }
    }
    return message;
}

} // namespace ulmo
