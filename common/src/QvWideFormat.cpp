#include "QvWideFormat.h"

#include "WideString.h"

#include <climits>
#include <cstddef>
#include <cstdint>

namespace {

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

/// A narrow string, read no further than precision bytes.
std::u16string NarrowString(const char* text, int precision)
{
    size_t n = 0;
    while (text[n] && (precision < 0 || n < static_cast<size_t>(precision)))
        ++n;
    return NarrowToUTF16(text, n);
}

/// A narrow character, in the system script.
std::u16string NarrowChar(int value)
{
    const char narrow[2] = {static_cast<char>(value), 0};
    return SystemScriptToUTF16(narrow);
}

} // namespace

namespace QvWideFormat {

const platform::WideFormatRules& Rules()
{
    static const platform::WideFormatRules rules{
        300,     // numbers at most 300 wide and 300 digits precise
        INT_MAX, // a string's precision as given
        false,   // "%p" bare
        true,    // "q" as "ll"
        platform::NarrowForms::kUpperCaseOrShort,
        &NarrowString,
        &NarrowChar};
    return rules;
}

void AppendV(std::u16string& out, const UTF16TextChar* format, va_list args)
{
    platform::AppendWideFormatV(out, format, args, Rules());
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
