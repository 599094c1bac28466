/*
 * Expands "^1" to "^7" placeholders, and formats an int32 as UTF-16 decimal digits.
 */
#include "StringUtils.h"

namespace StringUtils {

void ReplaceStringParameters(PMString* s, const PMString& r1, const PMString& r2, const PMString& r3,
                             const PMString& r4, const PMString& r5, const PMString& r6, const PMString& r7)
{
    if (!s)
        return;
    const PMString* reps[] = {&r1, &r2, &r3, &r4, &r5, &r6, &r7};
    const std::u16string& in = s->UTF16();
    std::u16string out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        // Only a caret followed by 1 to 7 is a placeholder; "^8" or a trailing caret is copied as
        // is. "^1 of ^2" with "3" and "5" becomes "3 of 5". Inserted texts are not scanned again.
        if (in[i] == u'^' && i + 1 < in.size() && in[i + 1] >= u'1' && in[i + 1] <= u'7') {
            out += reps[in[i + 1] - u'1']->UTF16();
            ++i;
        } else {
            out.push_back(in[i]);
        }
    }
    const bool16 translatable = s->GetTranslatable();
    s->Assign(out);
    s->SetTranslatable(translatable);
}

std::u16string ConvertInt32ToUTF16(int32 value)
{
    std::u16string digits;
    // Widening to 64 bits lets -2147483648 be negated without overflow. The do-while makes 0 give
    // "0".
    int64 v = value;
    const bool negative = v < 0;
    if (negative)
        v = -v;
    do {
        digits.insert(digits.begin(), static_cast<char16_t>(u'0' + v % 10));
        v /= 10;
    } while (v);
    if (negative)
        digits.insert(digits.begin(), u'-');
    return digits;
}

} // namespace StringUtils
