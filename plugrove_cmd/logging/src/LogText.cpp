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

std::u16string FormatWide(const char16_t* format, va_list args, std::size_t maxUnits)
{
    enum class Len { None, HH, H, L, LL, J, Z, T, BigL, W };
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
        std::string flags;
        bool left = false;
        while (*p == u'-' || *p == u'+' || *p == u' ' || *p == u'#' || *p == u'0') {
            if (*p == u'-')
                left = true;
            flags += char(*p++);
        }
        int width = -1;
        if (*p == u'*') {
            width = va_arg(args, int);
            if (width < 0) {
                left = true;
                flags += '-';
                width = width == INT32_MIN ? kMaxWidth : -width;
            }
            ++p;
        } else if (*p >= u'0' && *p <= u'9') {
            width = 0;
            while (*p >= u'0' && *p <= u'9')
                width = std::min(kMaxWidth, width * 10 + (*p++ - u'0'));
        }
        width = std::min(width, kMaxWidth);
        int precision = -1;
        if (*p == u'.') {
            ++p;
            precision = 0;
            if (*p == u'*') {
                precision = va_arg(args, int);
                ++p;
            } else {
                while (*p >= u'0' && *p <= u'9')
                    precision = std::min(kMaxWidth, precision * 10 + (*p++ - u'0'));
            }
            precision = std::min(precision, kMaxWidth);
        }
        Len len = Len::None;
        switch (*p) {
        case u'h':
            len = p[1] == u'h' ? (++p, Len::HH) : Len::H;
            ++p;
            break;
        case u'l':
            len = p[1] == u'l' ? (++p, Len::LL) : Len::L;
            ++p;
            break;
        case u'j': len = Len::J, ++p; break;
        case u'z': len = Len::Z, ++p; break;
        case u't': len = Len::T, ++p; break;
        case u'L': len = Len::BigL, ++p; break;
        case u'w': len = Len::W, ++p; break;
        case u'I':
            if (p[1] == u'6' && p[2] == u'4')
                len = Len::LL, p += 3;
            else if (p[1] == u'3' && p[2] == u'2')
                len = Len::None, p += 3;
            else
                len = Len::Z, ++p;
            break;
        default: break;
        }
        const char16_t conv = *p;
        if (!conv) {
            out.append(start, p);
            break;
        }
        ++p;
        std::string directive = "%" + flags;
        if (width >= 0)
            directive += std::to_string(width);
        if (precision >= 0)
            directive += "." + std::to_string(precision);
        switch (conv) {
        case u'd':
        case u'i': {
            long long v;
            switch (len) {
            case Len::HH: v = static_cast<signed char>(va_arg(args, int)); break;
            case Len::H: v = static_cast<short>(va_arg(args, int)); break;
            case Len::L: v = va_arg(args, long); break;
            case Len::LL: v = va_arg(args, long long); break;
            case Len::J: v = va_arg(args, intmax_t); break;
            case Len::Z: v = static_cast<long long>(va_arg(args, size_t)); break;
            case Len::T: v = va_arg(args, ptrdiff_t); break;
            default: v = va_arg(args, int); break;
            }
            AppendPrinted(out, directive + "lld", v);
            break;
        }
        case u'u':
        case u'o':
        case u'x':
        case u'X': {
            unsigned long long v;
            switch (len) {
            case Len::HH: v = static_cast<unsigned char>(va_arg(args, unsigned)); break;
            case Len::H: v = static_cast<unsigned short>(va_arg(args, unsigned)); break;
            case Len::L: v = va_arg(args, unsigned long); break;
            case Len::LL: v = va_arg(args, unsigned long long); break;
            case Len::J: v = va_arg(args, uintmax_t); break;
            case Len::Z: v = va_arg(args, size_t); break;
            case Len::T: v = static_cast<unsigned long long>(va_arg(args, ptrdiff_t)); break;
            default: v = va_arg(args, unsigned); break;
            }
            AppendPrinted(out, directive + "ll" + char(conv), v);
            break;
        }
        case u'e':
        case u'E':
        case u'f':
        case u'F':
        case u'g':
        case u'G':
        case u'a':
        case u'A':
            if (len == Len::BigL)
                AppendPrinted(out, directive + "L" + char(conv), va_arg(args, long double));
            else
                AppendPrinted(out, directive + char(conv), va_arg(args, double));
            break;
        case u'p':
            AppendPrinted(out, directive + "p", va_arg(args, void*));
            break;
        case u'c':
        case u'C': {
            const bool narrow = conv == u'C' ? (len != Len::L && len != Len::W) : len == Len::H;
            const int v = va_arg(args, int);
            const char16_t unit = narrow ? char16_t(static_cast<unsigned char>(v)) : char16_t(v);
            AppendPadded(out, std::u16string(1, unit), width, left);
            break;
        }
        case u's':
        case u'S': {
            const bool narrow = conv == u'S' ? (len != Len::L && len != Len::W) : len == Len::H;
            std::u16string text;
            if (narrow) {
                const char* s = va_arg(args, const char*);
                text = s ? FromUtf8(s) : u"(null)";
            } else {
                const char16_t* s = va_arg(args, const char16_t*);
                text = s ? std::u16string(s) : u"(null)";
            }
            if (precision >= 0)
                CutWide(text, std::size_t(precision));
            AppendPadded(out, text, width, left);
            break;
        }
        case u'n':
            (void)va_arg(args, void*);
            break;
        default:
            out.append(start, p);
            break;
        }
    }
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
