/*
 * Converts log text between UTF-8 and UTF-16, formats printf-style messages at either width under
 * a size limit, and masks credential values inside XML-like tags. The converters reject malformed
 * input, and the public wrappers turn any failure into an empty string rather than a partial one.
 * Narrow formatting uses vsnprintf and trims at a UTF-8 boundary. Wide formatting goes through
 * platform::AppendWideFormatV with one shared rule set, whose callbacks read narrow %s arguments
 * as UTF-8 and narrow %c as a single byte.
 */
#include "ulmo/LogText.h"

#include "WideFormat.h"

#include <algorithm>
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
        // The lead byte fixes how many continuation bytes follow, its payload bits, and the least
        // value that length may encode; for E2 82 AC, extra is 2 and cp starts at 0x2.
        if ((b & 0xE0) == 0xC0) {
            extra = 1, cp = b & 0x1F, min = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            extra = 2, cp = b & 0x0F, min = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            extra = 3, cp = b & 0x07, min = 0x10000;
        } else {
            return false;
        }
        // Fails when the sequence would run past n, so a character cut at the end of the input
        // rejects the whole string.
        if (i + std::size_t(extra) >= n)
            return false;
        for (int k = 1; k <= extra; ++k) {
            const unsigned char c = p[i + k];
            if ((c & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (c & 0x3F);
        }
        // Rejects overlong forms (below min), values past U+10FFFF and encoded surrogates; E2 82
        // AC builds 0x20AC, which passes.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        // Code points above the BMP become a pair: U+1F600 minus 0x10000 is 0xF600, giving 0xD83D
        // and then 0xDE00.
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
        // A high surrogate must be followed by a low one; a lone surrogate of either kind fails
        // the whole conversion.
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
    // Drops a high surrogate left at the cut so that no half pair remains; with maxUnits 3 and a
    // pair at units 2 and 3, only two units are kept.
    if (len > 0 && IsHighSurrogate(text[len - 1]))
        --len;
    text.resize(len);
}

/// A narrow string: UTF-8 (invalid UTF-8 gives nothing), its precision counting the UTF-16 units it gives.
std::u16string NarrowString(const char* text, int precision)
{
    std::u16string wide = FromUtf8(text);
    if (precision >= 0)
        CutWide(wide, std::size_t(precision));
    return wide;
}

/// A narrow character: a byte, read as U+0000 to U+00FF.
std::u16string NarrowChar(int value)
{
    return std::u16string(1, char16_t(static_cast<unsigned char>(value)));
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
    // vsnprintf returns the length it would have written, which can exceed the buffer, so the kept
    // length is capped at what fits before the terminator.
    std::size_t len = std::min<std::size_t>(std::size_t(n), buf.size() - 1);
    if (len > maxBytes) {
        len = maxBytes;
        // Backs off over continuation bytes so the cut falls before a lead byte; for "ab" plus the
        // three-byte euro sign and maxBytes 4, len goes 4, 3, 2 and the result is "ab".
        while (len > 0 && (static_cast<unsigned char>(buf[len]) & 0xC0) == 0x80)
            --len;
    }
    return std::string(buf.data(), len);
}

const platform::WideFormatRules& WideFormatRules()
{
    // Built once on first call and shared by every FormatWide call.
    static const platform::WideFormatRules rules{
        platform::kMaxWideFormatWidth, // numbers as wide and precise as any field
        platform::kMaxWideFormatWidth, // a string's precision as far as any field
        true,                          // "%p" with its flags, width and precision
        false,                         // no "q" length
        platform::NarrowForms::kWindows,
        &NarrowString,
        &NarrowChar};
    return rules;
}

std::u16string FormatWide(const char16_t* format, va_list args, std::size_t maxUnits)
{
    std::u16string out;
    platform::AppendWideFormatV(out, format, args, WideFormatRules(), maxUnits);
    return out;
}

std::u16string MaskTags(std::u16string message)
{
    static const char16_t* const kKeys[] = {u"proxyusername", u"proxy-user",     u"proxyuser",     u"user",
                                            u"username",      u"proxy-password", u"proxypassword", u"password"};
    // Tags match regardless of ASCII case through a lowered copy; lowering keeps each unit in
    // place, so positions found in lower also index message.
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
            // Without a closing tag, the rest of the message is not searched for this key.
            if (c == std::u16string::npos)
                break;
            // An empty value is left as is; otherwise both strings get the same four-unit mask so
            // they stay aligned, and the search resumes after the closing tag, e.g.
            // "<User>bob</User>" becomes "<User>****</User>".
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
