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
        std::string flags;
        while (*p == u'-' || *p == u'+' || *p == u' ' || *p == u'#' || *p == u'0')
            flags.push_back(static_cast<char>(*p++));
        bool left = flags.find('-') != std::string::npos;
        int width = -1;
        if (*p == u'*') {
            width = va_arg(args, int);
            if (width < 0) {
                left = true;
                flags.push_back('-');
                width = width < -kMaxWidth ? kMaxWidth : -width;
            }
            ++p;
        } else if (*p >= u'0' && *p <= u'9') {
            width = ReadCount(p, kMaxWidth);
        }
        if (width > kMaxWidth)
            width = kMaxWidth;
        int precision = -1;
        if (*p == u'.') {
            ++p;
            precision = 0;
            if (*p == u'*') {
                precision = va_arg(args, int);
                if (precision < 0)
                    precision = -1;
                ++p;
            } else {
                precision = ReadCount(p, INT_MAX);
            }
        }
        Length length = Length::kNone;
        switch (*p) {
        case u'h':
            ++p;
            length = Length::kH;
            if (*p == u'h') {
                ++p;
                length = Length::kHH;
            }
            break;
        case u'l':
            ++p;
            length = Length::kL;
            if (*p == u'l') {
                ++p;
                length = Length::kLL;
            }
            break;
        case u'q': ++p; length = Length::kLL; break;
        case u'L': ++p; length = Length::kBigL; break;
        case u'j': ++p; length = Length::kJ; break;
        case u'z': ++p; length = Length::kZ; break;
        case u't': ++p; length = Length::kT; break;
        case u'w': ++p; length = Length::kWide; break;
        case u'I':
            if (p[1] == u'6' && p[2] == u'4') {
                p += 3;
                length = Length::kLL;
            } else if (p[1] == u'3' && p[2] == u'2') {
                p += 3;
                length = Length::kNone;
            } else {
                ++p;
                length = Length::kZ;
            }
            break;
        default: break;
        }
        const UTF16TextChar conv = *p;
        if (!conv) {
            out.append(start, p); // an incomplete conversion at the end is written as it stands
            break;
        }
        ++p;

        // The narrow conversion of a number, with width and precision resolved.
        auto numberSpec = [&](const char* lengthText, char c) {
            std::string spec = "%" + flags;
            if (width >= 0)
                spec += std::to_string(width);
            if (precision >= 0)
                spec += "." + std::to_string(precision);
            spec += lengthText;
            spec.push_back(c);
            return spec;
        };
        // Numbers are printed into a fixed buffer: width and precision beyond 300 are taken as 300.
        const bool text = conv == u's' || conv == u'S' || conv == u'c' || conv == u'C';
        if (!text && width > 300)
            width = 300;
        if (!text && precision > 300)
            precision = 300;
        char buffer[1024];
        auto emit = [&](int n) {
            if (n < 0)
                return;
            if (static_cast<size_t>(n) < sizeof buffer)
                AppendASCII(out, buffer, static_cast<size_t>(n));
        };

        const bool plain = flags.empty() && width < 0 && precision < 0;
        switch (conv) {
        case u'd':
        case u'i': {
            const char c = static_cast<char>(conv);
            if (plain && (length == Length::kNone || length == Length::kL || length == Length::kLL)) {
                const long long v = length == Length::kLL ? va_arg(args, long long)
                                    : length == Length::kL ? va_arg(args, long)
                                                           : va_arg(args, int);
                AppendDecimal(out, v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v),
                              v < 0);
                break;
            }
            switch (length) {
            case Length::kLL: emit(std::snprintf(buffer, sizeof buffer, numberSpec("ll", c).c_str(), va_arg(args, long long))); break;
            case Length::kL: emit(std::snprintf(buffer, sizeof buffer, numberSpec("l", c).c_str(), va_arg(args, long))); break;
            case Length::kJ: emit(std::snprintf(buffer, sizeof buffer, numberSpec("j", c).c_str(), va_arg(args, intmax_t))); break;
            case Length::kZ: emit(std::snprintf(buffer, sizeof buffer, numberSpec("z", c).c_str(), va_arg(args, ptrdiff_t))); break;
            case Length::kT: emit(std::snprintf(buffer, sizeof buffer, numberSpec("t", c).c_str(), va_arg(args, ptrdiff_t))); break;
            case Length::kH: emit(std::snprintf(buffer, sizeof buffer, numberSpec("h", c).c_str(), va_arg(args, int))); break;
            case Length::kHH: emit(std::snprintf(buffer, sizeof buffer, numberSpec("hh", c).c_str(), va_arg(args, int))); break;
            default: emit(std::snprintf(buffer, sizeof buffer, numberSpec("", c).c_str(), va_arg(args, int))); break;
            }
            break;
        }
        case u'u':
        case u'o':
        case u'x':
        case u'X': {
            const char c = static_cast<char>(conv);
            if (conv == u'u' && plain && (length == Length::kNone || length == Length::kL || length == Length::kLL)) {
                const unsigned long long v = length == Length::kLL ? va_arg(args, unsigned long long)
                                             : length == Length::kL ? va_arg(args, unsigned long)
                                                                    : va_arg(args, unsigned int);
                AppendDecimal(out, v, false);
                break;
            }
            switch (length) {
            case Length::kLL: emit(std::snprintf(buffer, sizeof buffer, numberSpec("ll", c).c_str(), va_arg(args, unsigned long long))); break;
            case Length::kL: emit(std::snprintf(buffer, sizeof buffer, numberSpec("l", c).c_str(), va_arg(args, unsigned long))); break;
            case Length::kJ: emit(std::snprintf(buffer, sizeof buffer, numberSpec("j", c).c_str(), va_arg(args, uintmax_t))); break;
            case Length::kZ: emit(std::snprintf(buffer, sizeof buffer, numberSpec("z", c).c_str(), va_arg(args, size_t))); break;
            case Length::kT: emit(std::snprintf(buffer, sizeof buffer, numberSpec("t", c).c_str(), va_arg(args, ptrdiff_t))); break;
            case Length::kH: emit(std::snprintf(buffer, sizeof buffer, numberSpec("h", c).c_str(), va_arg(args, unsigned int))); break;
            case Length::kHH: emit(std::snprintf(buffer, sizeof buffer, numberSpec("hh", c).c_str(), va_arg(args, unsigned int))); break;
            default: emit(std::snprintf(buffer, sizeof buffer, numberSpec("", c).c_str(), va_arg(args, unsigned int))); break;
            }
            break;
        }
        case u'f':
        case u'F':
        case u'e':
        case u'E':
        case u'g':
        case u'G':
        case u'a':
        case u'A': {
            const char c = static_cast<char>(conv);
            if (length == Length::kBigL)
                emit(std::snprintf(buffer, sizeof buffer, numberSpec("L", c).c_str(), va_arg(args, long double)));
            else
                emit(std::snprintf(buffer, sizeof buffer, numberSpec("", c).c_str(), va_arg(args, double)));
            break;
        }
        case u'p': emit(std::snprintf(buffer, sizeof buffer, "%p", va_arg(args, void*))); break;
        case u'c':
        case u'C': {
            const int v = va_arg(args, int);
            std::u16string one;
            if (conv == u'C' || length == Length::kH || length == Length::kHH) {
                const char narrow[2] = {static_cast<char>(v), 0};
                one = SystemScriptToUTF16(narrow);
            } else {
                one.push_back(static_cast<UTF16TextChar>(v));
            }
            AppendPadded(out, one, width, -1, left);
            break;
        }
        case u's':
        case u'S': {
            const bool narrow = conv == u'S' || length == Length::kH || length == Length::kHH;
            if (narrow) {
                const char* s = va_arg(args, const char*);
                if (!s) {
                    AppendPadded(out, u"(null)", width, precision, left);
                } else {
                    size_t n = 0;
                    while (s[n] && (precision < 0 || n < static_cast<size_t>(precision)))
                        ++n;
                    AppendPadded(out, NarrowToUTF16(s, n), width, -1, left);
                }
            } else {
                const UTF16TextChar* s = va_arg(args, const UTF16TextChar*);
                if (!s) {
                    AppendPadded(out, u"(null)", width, precision, left);
                } else {
                    // Never a unit past the precision: the text need not end there.
                    size_t n = 0;
                    while ((precision < 0 || n < static_cast<size_t>(precision)) && s[n])
                        ++n;
                    if (precision >= 0 && n == static_cast<size_t>(precision) && n > 0 && s[n - 1] >= 0xD800 &&
                        s[n - 1] <= 0xDBFF)
                        --n; // never cut a surrogate pair in two
                    AppendPadded(out, std::u16string(s, n), width, -1, left);
                }
            }
            break;
        }
        case u'n': (void)va_arg(args, void*); break;
        default:
            out.append(start, p); // unknown conversion: written as it stands
            break;
        }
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
