/*
 * Tests the wide formatting engine through a variadic wrapper, with narrow callbacks that mark
 * what they receive so each test sees which forms went narrow and with what precision. Every
 * expectation starts with "[" because the engine appends to that, and the unit limit counts only
 * appended units.
 */
#include "WideFormat.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

/// Narrow text as "<text|precision>", so that a test sees what the engine handed over.
std::u16string MarkedNarrowString(const char* text, int precision)
{
    std::u16string marked = u"<";
    for (; *text; ++text)
        marked += static_cast<char16_t>(static_cast<unsigned char>(*text));
    // Precision shows as one digit: -1 (none) as 9, any other as its last digit, so "%.3hs" shows
    // 3.
    return marked + u"|" + std::u16string(1, static_cast<char16_t>(u'0' + (precision < 0 ? 9 : precision % 10))) +
           u">";
}

std::u16string MarkedNarrowChar(int value)
{
    return u"<" + std::u16string(1, static_cast<char16_t>(value)) + u">";
}

platform::WideFormatRules Rules()
{
    // Field order: number limit, precision limit, pointer flags on, "q" not a length, Windows
    // narrow forms.
    return {4096, 4096, true, false, platform::NarrowForms::kWindows, &MarkedNarrowString, &MarkedNarrowChar};
}

std::u16string Format(const platform::WideFormatRules& rules, std::size_t maxUnits, const char16_t* format, ...)
{
    va_list args;
    va_start(args, format);
    std::u16string out = u"[";
    platform::AppendWideFormatV(out, format, args, rules, maxUnits);
    va_end(args);
    return out;
}

const std::size_t kAll = std::u16string::npos;

TEST(WideFormat, EachRuleDecidesWhatItSays)
{
    platform::WideFormatRules narrowLimits = Rules();
    narrowLimits.numberLimit = 3;
    narrowLimits.precisionLimit = 4;
    // Number limit 3 makes width 10 into 3 ("  7") and precision 6 into 3 ("007"); the float's
    // width 8 becomes 3, shorter than "1.50".
    EXPECT_EQ(Format(narrowLimits, kAll, u"%10d|%.6d|%-8.2f|", 7, 7, 1.5), u"[  7|007|1.50|");
    // Precision limit 4 caps written and '*' precisions alike; the string's width 10 is not a
    // number's, so it stays.
    EXPECT_EQ(Format(narrowLimits, kAll, u"%.10s|%.*s|%10s|", u"abcdefgh", 10, u"abcdefgh", u"ab"),
              u"[abcd|abcd|        ab|");
    EXPECT_EQ(Format(Rules(), kAll, u"%.10s|%10d|", u"abcdefgh", 7), u"[abcdefgh|         7|");

    platform::WideFormatRules barePointer = Rules();
    barePointer.pointerTakesFlags = false;
    void* const p = reinterpret_cast<void*>(0x1234);
    EXPECT_EQ(Format(barePointer, kAll, u"%20p", p), u"[0x1234");
    EXPECT_EQ(Format(Rules(), kAll, u"%-8p|", p), u"[0x1234  |");

    platform::WideFormatRules qLength = Rules();
    qLength.qIsLength = true;
    EXPECT_EQ(Format(qLength, kAll, u"%qd", 1LL << 40), u"[1099511627776");
    EXPECT_EQ(Format(Rules(), kAll, u"%qd", 1LL << 40), u"[%qd");

    platform::WideFormatRules shortForms = Rules();
    shortForms.narrowForms = platform::NarrowForms::kUpperCaseOrShort;
    EXPECT_EQ(Format(shortForms, kAll, u"%lS %hhs %hhc %lC", "a", "b", 'c', 'd'), u"[<a|9> <b|9> <c> <d>");
    // Under the Windows forms "l" makes %S and %C wide and "hh" is not "h", so all four take
    // UTF-16.
    EXPECT_EQ(Format(Rules(), kAll, u"%lS %hhs %hhc %lC", u"a", u"b", 'c', 'd'), u"[a b c d");
    EXPECT_EQ(Format(Rules(), kAll, u"%S %hs %.3hs %5.2S| %C %hc", "x", "y", "zzzz", "w", 'v', 'u'),
              u"[<x|9> <y|9> <zzzz|3> <w|2>| <v> <u>");
}

TEST(WideFormat, AStringIsReadNoFurtherThanItsPrecisionAndNoPairIsCut)
{
    const char16_t unterminated[] = {u'a', u'b', u'c'}; // no unit after the precision
    EXPECT_EQ(Format(Rules(), kAll, u"%.3s|%.*s|", unterminated, 2, unterminated), u"[abc|ab|");
    const char16_t pair[] = {u'x', 0xD83D, 0xDE00, 0};
    // Precision 2 would end inside the pair, so only "x" is printed; a null string is cut by its
    // precision too.
    EXPECT_EQ(Format(Rules(), kAll, u"%.2s|%.3s|%.2s", pair, pair, static_cast<const char16_t*>(nullptr)),
              u"[x|x\U0001F600|(n");
}

TEST(WideFormat, TheOutputStopsAtItsLimitWithoutCuttingAPair)
{
    // Three units would end inside the pair, so the output stops at two.
    EXPECT_EQ(Format(Rules(), 3, u"%s", u"ab\U0001F600"), u"[ab");
    EXPECT_EQ(Format(Rules(), 4, u"%s", u"ab\U0001F600"), u"[ab\U0001F600");
    EXPECT_EQ(Format(Rules(), 0, u"%d", 5), u"[");
    // What follows the limit is not formatted: its arguments are never read.
    EXPECT_EQ(Format(Rules(), 2, u"abc%s"), u"[ab");
}

} // namespace
