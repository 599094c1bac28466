/*
 * Builds WideString values from system-script C strings, UTF-16 pointers or ranges, u16strings and
 * UTF-8, and cuts substrings by character index; every constructor goes through the base class's
 * Assign or SetUTF8String, which keep the code-unit and character counts in step.
 */
#include "WideString.h"

#include "CTUnicodeTranslator.h"

#include <cstring>

std::u16string SystemScriptToUTF16(const char* text)
{
    if (!text)
        return {};
    return CTUnicodeTranslator::Instance()->CharToTextChar(text, static_cast<int32>(std::strlen(text)),
                                                           WLocaleSetting::GetSystemScript());
}

WideString::WideString(const char* text)
{
    Assign(SystemScriptToUTF16(text));
}

WideString::WideString(const UTF16TextChar* text)
{
    if (text)
        Assign(text, text + UTF16TextCharLength(text));
}

WideString::WideString(const std::u16string& units)
{
    Assign(units);
}

WideString::WideString(const UTF16TextChar* begin, const UTF16TextChar* end)
{
    Assign(begin, end);
}

WideString WideString::Substring(int32 start, int32 count) const
{
    WideString out;
    if (start < 0 || start >= fCharCount || count <= 0)
        return out;
    const int32 from = UnitIndexOf(start);
    // A count reaching the end takes all remaining units, so start + count never overflows with
    // the default count; e.g. 5 characters, start 2, count 10 copies units from UnitIndexOf(2) to
    // the end.
    const int32 to = (count >= fCharCount - start) ? NumUTF16TextChars() : UnitIndexOf(start + count);
    out.Assign(fText.data() + from, fText.data() + to);
    return out;
}

WideString WideString::FromUTF8(const std::string& utf8)
{
    WideString w;
    w.SetUTF8String(utf8);
    return w;
}
