/*
 * Stores text as UTF-16 units (fText) alongside a count of characters (fCharCount), where a valid
 * surrogate pair is one character and a lone surrogate is one. Every edit either adjusts
 * fCharCount or recounts it, so character indexes can be mapped to unit indexes by walking the
 * units. When the two counts are equal there are no pairs, and indexes map directly.
 */
#include "UnicodeSavvyString.h"

#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace {

bool IsLead(UTF16TextChar u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsTrail(UTF16TextChar u) { return u >= 0xDC00 && u <= 0xDFFF; }

} // namespace

int32 UnicodeSavvyString::CountCharsUtil(const UTF16TextChar* text, int32 n)
{
    int32 chars = 0;
    for (int32 i = 0; i < n; ++i, ++chars)
        if (IsLead(text[i]) && i + 1 < n && IsTrail(text[i + 1]))
            ++i;
    return chars;
}

int32 UnicodeSavvyString::UnitIndexOf(int32 charIndex) const
{
    if (charIndex <= 0)
        return 0;
    // Equal counts mean no surrogate pairs, so the character index is the unit index, clamped to
    // the end.
    if (fCharCount == NumUTF16TextChars())
        return charIndex < fCharCount ? charIndex : NumUTF16TextChars();
    int32 unit = 0;
    const int32 n = NumUTF16TextChars();
    for (int32 c = 0; c < charIndex && unit < n; ++c)
        unit += (IsLead(fText[unit]) && unit + 1 < n && IsTrail(fText[unit + 1])) ? 2 : 1;
    return unit;
}

UTF32TextChar UnicodeSavvyString::GetUTF32TextChar(int32 charIndex) const
{
    if (charIndex < 0 || charIndex >= fCharCount)
        return 0;
    const int32 u = UnitIndexOf(charIndex);
    const UTF16TextChar a = fText[u];
    // A pair decodes to 0x10000 plus ten bits from each half: D83D DE00 gives 0x10000 + (0x3D <<
    // 10) + 0x200 = 0x1F600.
    if (IsLead(a) && u + 1 < NumUTF16TextChars() && IsTrail(fText[u + 1]))
        return 0x10000 + ((UTF32TextChar(a) - 0xD800) << 10) + (UTF32TextChar(fText[u + 1]) - 0xDC00);
    return a;
}

UTF16TextChar* UnicodeSavvyString::GetBufferForWriting(int32 n)
{
    fText.assign(static_cast<size_t>(n < 0 ? 0 : n), u'\0');
    return &fText[0];
}

void UnicodeSavvyString::SetCounts(int32 units, int32 chars)
{
    if (units < 0)
        units = 0;
    fText.resize(static_cast<size_t>(units));
    // A char count of zero or less makes the units be counted again.
    fCharCount = chars > 0 ? chars : CountCharsUtil(fText.data(), units);
}

void UnicodeSavvyString::Clear()
{
    fText.clear();
    fCharCount = 0;
}

void UnicodeSavvyString::Assign(const UTF16TextChar* begin, const UTF16TextChar* end)
{
    fText.assign(begin, end);
    fCharCount = CountCharsUtil(fText.data(), NumUTF16TextChars());
}

void UnicodeSavvyString::Assign(const std::u16string& units)
{
    fText = units;
    fCharCount = CountCharsUtil(fText.data(), NumUTF16TextChars());
}

void UnicodeSavvyString::Append(UTF32TextChar c)
{
    // Code points above the BMP are split into a pair: 0x1F600 minus 0x10000 is 0xF600, giving
    // D83D and DE00. Other values are stored as a single unit.
    if (c >= 0x10000 && c <= 0x10FFFF) {
        c -= 0x10000;
        const UTF16TextChar units[2] = {static_cast<UTF16TextChar>(0xD800 + (c >> 10)),
                                        static_cast<UTF16TextChar>(0xDC00 + (c & 0x3FF))};
        AppendUnits(units, units + 2);
    } else {
        const UTF16TextChar unit = static_cast<UTF16TextChar>(c);
        AppendUnits(&unit, &unit + 1);
    }
}

void UnicodeSavvyString::AppendUnits(const UTF16TextChar* begin, const UTF16TextChar* end)
{
    if (begin == end)
        return;
    // A lone lead surrogate at the end and a trail surrogate at the start become one character.
    const bool joins = !fText.empty() && IsLead(fText.back()) && IsTrail(*begin);
    const int32 added = CountCharsUtil(begin, static_cast<int32>(end - begin));
    fText.append(begin, end);
    fCharCount += added - (joins ? 1 : 0);
}

void UnicodeSavvyString::Append(const UnicodeSavvyString& other)
{
    if (&other == this) {
        // Appending from a copy avoids reading from fText while append may reallocate it.
        const std::u16string copy = other.fText;
        AppendUnits(copy.data(), copy.data() + copy.size());
        return;
    }
    AppendUnits(other.fText.data(), other.fText.data() + other.fText.size());
}

void UnicodeSavvyString::Insert(const UnicodeSavvyString& other, int32 charIndex)
{
    fText.insert(static_cast<size_t>(UnitIndexOf(charIndex)), other.fText);
    fCharCount = CountCharsUtil(fText.data(), NumUTF16TextChars());
}

void UnicodeSavvyString::Remove(int32 charIndex, int32 count)
{
    if (charIndex < 0 || count <= 0 || charIndex >= fCharCount)
        return;
    const int32 from = UnitIndexOf(charIndex);
    // A count that reaches past the end is clamped to the last unit.
    const int32 to = (count >= fCharCount - charIndex) ? NumUTF16TextChars() : UnitIndexOf(charIndex + count);
    fText.erase(static_cast<size_t>(from), static_cast<size_t>(to - from));
    fCharCount = CountCharsUtil(fText.data(), NumUTF16TextChars());
}

void UnicodeSavvyString::Truncate(int32 count)
{
    if (count < fCharCount)
        Remove(count < 0 ? 0 : count, fCharCount - count);
}

std::string UnicodeSavvyString::GetUTF8String() const
{
    std::string out;
    icu::UnicodeString(false, fText.data(), NumUTF16TextChars()).toUTF8String(out);
    return out;
}

void UnicodeSavvyString::SetUTF8String(const std::string& utf8)
{
    icu::UnicodeString u = icu::UnicodeString::fromUTF8(utf8);
    fText.assign(reinterpret_cast<const char16_t*>(u.getBuffer()), static_cast<size_t>(u.length()));
    fCharCount = CountCharsUtil(fText.data(), NumUTF16TextChars());
}

int32 UTF16TextCharCompare(const UTF16TextChar* a, int32 na, const UTF16TextChar* b, int32 nb)
{
    const int32 n = na < nb ? na : nb;
    for (int32 i = 0; i < n; ++i)
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    // When one text is a prefix of the other, the shorter is less.
    return na == nb ? 0 : (na < nb ? -1 : 1);
}

int32 UTF16TextCharLength(const UTF16TextChar* text)
{
    int32 n = 0;
    // A null pointer has length 0.
    if (text)
        while (text[n])
            ++n;
    return n;
}

namespace UnicodeClass {
UTF32TextChar ToLower(UTF32TextChar c) { return static_cast<UTF32TextChar>(u_tolower(static_cast<UChar32>(c))); }
UTF32TextChar ToUpper(UTF32TextChar c) { return static_cast<UTF32TextChar>(u_toupper(static_cast<UChar32>(c))); }
} // namespace UnicodeClass
