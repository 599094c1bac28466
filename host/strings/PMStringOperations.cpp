/*
 * Compares, parses and trims PMStrings character by character, a surrogate pair counting as one
 * character. White space means the ICU Unicode White_Space property.
 */
#include "PMString.h"
#include "StringUtils.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <limits>

namespace {

bool IsWhite(UTF32TextChar c)
{
    return u_isUWhiteSpace(static_cast<UChar32>(c)) != 0;
}

} // namespace

int32 PMString::Compare(bool16 caseSensitive, const PMString& other) const
{
    if (IsEmpty())
        return other.IsEmpty() ? 0 : -1;
    if (other.IsEmpty())
        return 1;
    if (caseSensitive)
        return UTF16TextCharCompare(fText.data(), NumUTF16TextChars(), other.fText.data(), other.NumUTF16TextChars());
    // Walking to the longer length works because GetUTF32TextChar returns 0 past the end. For "ab"
    // against "abc", index 2 gives 0 - 'c', so the result is -99.
    const int32 n = std::max(CharCount(), other.CharCount());
    for (int32 i = 0; i < n; ++i) {
        const UTF32TextChar a = UnicodeClass::ToLower(GetUTF32TextChar(i));
        const UTF32TextChar b = UnicodeClass::ToLower(other.GetUTF32TextChar(i));
        if (a != b)
            return static_cast<int32>(a) - static_cast<int32>(b);
    }
    return 0;
}

bool16 PMString::IsEqual(const PMString& other, bool16 caseSensitive, bool16 prefixOnly) const
{
    // Without prefixOnly, differing lengths fail at once. With it, only the shorter length is
    // compared.
    if (!prefixOnly && CharCount() != other.CharCount())
        return kFalse;
    const int32 n = std::min(CharCount(), other.CharCount());
    for (int32 i = 0; i < n; ++i) {
        UTF32TextChar a = GetUTF32TextChar(i);
        UTF32TextChar b = other.GetUTF32TextChar(i);
        if (!caseSensitive) {
            a = UnicodeClass::ToLower(a);
            b = UnicodeClass::ToLower(b);
        }
        if (a != b)
            return kFalse;
    }
    return kTrue;
}

void PMString::AppendNumber(int32 number)
{
    const std::u16string digits = StringUtils::ConvertInt32ToUTF16(number);
    AppendUnits(digits.data(), digits.data() + digits.size());
}

int32 PMString::GetAsNumber(int32* error) const
{
    auto fail = [error](int32 code) {
        if (error)
            *error = code;
        return 0;
    };
    const int32 n = CharCount();
    int32 i = 0;
    while (i < n && IsWhite(GetUTF32TextChar(i)))
        ++i;
    bool negative = false;
    if (i < n && (GetUTF32TextChar(i) == '-' || GetUTF32TextChar(i) == '+'))
        negative = GetUTF32TextChar(i++) == '-';
    const int32 firstDigit = i;
    int64 value = 0;
    bool tooBig = false;
    for (; i < n && GetUTF32TextChar(i) >= '0' && GetUTF32TextChar(i) <= '9'; ++i) {
        value = value * 10 + (GetUTF32TextChar(i) - '0');
        // The value is capped at 2^31 so more digits cannot overflow. "-2147483648" reaches
        // 2147483648 exactly, is not flagged, and after negation fits. "2147483648" fails the
        // range check below, and "99999999999" is flagged as too big.
        if (value > static_cast<int64>(std::numeric_limits<int32>::max()) + 1)
            tooBig = true, value = static_cast<int64>(std::numeric_limits<int32>::max()) + 1;
    }
    if (i == firstDigit)
        return fail(kNotANumber);
    while (i < n && IsWhite(GetUTF32TextChar(i)))
        ++i;
    // Returns 0 here even when digits were read; "12x" gives kTrailingCharacters, not 12.
    if (i < n)
        return fail(kTrailingCharacters);
    if (negative)
        value = -value;
    if (tooBig || value > std::numeric_limits<int32>::max() || value < std::numeric_limits<int32>::min())
        return fail(kOutOfRange);
    if (error)
        *error = kNoError;
    return static_cast<int32>(value);
}

void PMString::StripWhiteSpace(WhiteSpaceType type)
{
    const int32 n = CharCount();
    int32 first = 0, end = n;
    if (type == kLeadingWhiteSpace || type == kLeadingAndTrailingWhiteSpace)
        while (first < end && IsWhite(GetUTF32TextChar(first)))
            ++first;
    if (type == kTrailingWhiteSpace || type == kLeadingAndTrailingWhiteSpace)
        while (end > first && IsWhite(GetUTF32TextChar(end - 1)))
            --end;
    WideString kept;
    for (int32 i = first; i < end; ++i) {
        const UTF32TextChar c = GetUTF32TextChar(i);
        // With kAllWhiteSpace, first and end stay at the whole string, and each white-space
        // character is dropped wherever it is.
        if (type != kAllWhiteSpace || !IsWhite(c))
            kept.Append(c);
    }
    // The translatable flag is saved and restored around Assign so stripping does not change it.
    const bool translatable = fTranslatable;
    Assign(kept.UTF16());
    fTranslatable = translatable;
}
