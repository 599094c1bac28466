/*
 * Checks the text helpers from ulmo/LogText.h: tag masking, the printf-style formatters for UTF-16
 * and UTF-8 output with their length limits, and the UTF-8 and UTF-16 conversions. Wide, Cut and
 * Narrow gather their variadic arguments into a va_list for FormatWide and FormatNarrow. Wide uses
 * the default limit, while Cut passes an explicit limit in UTF-16 units. Numbers are expected to
 * print as the C runtime prints them, while the formatter's own rules cover strings, characters,
 * unknown conversions and the caps on width and precision. One test compares hashes of many random
 * calls against recorded values.
 */
#include "ulmo/LogText.h"

#include "RandomWideFormats.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace {

// Leaves the limit at its default, kMaxMessageUnits, as the size checks below show.
std::u16string Wide(const char16_t* format, ...)
{
    va_list args;
    va_start(args, format);
    std::u16string out = ulmo::FormatWide(format, args);
    va_end(args);
    return out;
}

// maxUnits counts UTF-16 units, and a surrogate pair that does not fit is left out whole.
std::u16string Cut(std::size_t maxUnits, const char16_t* format, ...)
{
    va_list args;
    va_start(args, format);
    std::u16string out = ulmo::FormatWide(format, args, maxUnits);
    va_end(args);
    return out;
}

std::string Narrow(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string out = ulmo::FormatNarrow(format, args);
    va_end(args);
    return out;
}

TEST(MaskTags, MasksEveryValueOfEveryKeyWhateverTheCase)
{
    struct Case
    {
        const char16_t* in;
        const char16_t* out;
    };
    // Tag names match in any case, and the closing tag's case may differ from the opening one's;
    // an empty value stays empty rather than becoming ****.
    const Case cases[] = {
        {u"<PASSWORD>s3cret</PASSWORD>", u"<PASSWORD>****</PASSWORD>"},
        {u"a <user></user> b", u"a <user></user> b"},
        {u"<user>ann</user><user>bob</user>", u"<user>****</user><user>****</user>"},
        {u"<ProxyUserName>p</proxyusername> <proxy-password>x</proxy-password>",
         u"<ProxyUserName>****</proxyusername> <proxy-password>****</proxy-password>"},
        {u"<username>u</username> <proxyuser>v</proxyuser> <proxy-user>w</proxy-user>",
         u"<username>****</username> <proxyuser>****</proxyuser> <proxy-user>****</proxy-user>"},
        {u"<proxypassword>q</proxypassword>", u"<proxypassword>****</proxypassword>"},
        // A closing tag before the opening one is no pair: nothing is duplicated or lost.
        {u"</user>x<user>y", u"</user>x<user>y"},
        {u"<password>open ended", u"<password>open ended"},
        {u"<user>a</user> tail <user>b", u"<user>****</user> tail <user>b"},
    };
    // ToUtf8 of the input labels a failing case.
    for (const Case& c : cases)
        EXPECT_EQ(ulmo::MaskTags(c.in), c.out) << ulmo::ToUtf8(c.in);
}

TEST(FormatWide, PercentSTakesWideTextsAndNumbersPrintAsInC)
{
    EXPECT_EQ(Wide(u"%s=%d", u"K\u00e4se", -42), u"K\u00e4se=-42");
    // %hs and %S take narrow UTF-8 strings and convert them, so the bytes C3 A9 become é.
    EXPECT_EQ(Wide(u"%hs|%S", "caf\xC3\xA9", "x"), u"caf\u00e9|x");
    EXPECT_EQ(Wide(u"[%-5s][%5s][%.2s]", u"ab", u"cd", u"efgh"), u"[ab   ][   cd][ef]");
    EXPECT_EQ(Wide(u"%5.2f %x %llu %zu %c%%", 3.14159, 255u, 1ULL << 40, std::size_t(7), u'\u00df'),
              u" 3.14 ff 1099511627776 7 \u00df%");
    // %*d takes the width 4 from the arguments, and a null %s prints (null).
    EXPECT_EQ(Wide(u"%*d|%s", 4, 7, nullptr), u"   7|(null)");
    // A lone percent sign at the end is kept as written.
    EXPECT_EQ(Wide(u"no args %"), u"no args %");
}

TEST(FormatWide, CutsAtTheLimitButNeverInsideASurrogatePair)
{
    std::u16string text(ulmo::kMaxMessageUnits - 1, u'a');
    // The pair's first unit would sit at the last allowed position.
    text += u"\U0001F600"; // the pair would straddle the limit
    // The pair is dropped whole, leaving kMaxMessageUnits - 1 units.
    EXPECT_EQ(Wide(u"%s", text.c_str()), std::u16string(ulmo::kMaxMessageUnits - 1, u'a'));
    const std::u16string longer(10000, u'b');
    EXPECT_EQ(Wide(u"%s", longer.c_str()).size(), ulmo::kMaxMessageUnits);
}

// Every part of a conversion (flags, a width or precision given or taken from the arguments, each length,
// each conversion character), and what the formatter leaves as written: an unknown conversion, one cut off at
// the end of the format.
TEST(FormatWide, EveryPartOfAConversion)
{
    struct Case
    {
        std::u16string got;
        std::u16string want;
    };
    // Typed null pointers for the (null) cases: %s, %ls and %ws take wide text, %S and %hs narrow
    // text.
    const char16_t* const kNoWide = nullptr;
    const char* const kNoNarrow = nullptr;
    // Short lengths wrap: %hhd of 300 gives 44 (300 - 256) and %hd of 70000 gives 4464 (70000 -
    // 65536). %hu of 65537 gives 1, and %tu of -1 prints 18446744073709551615.
    const Case cases[] = {
        {Wide(u"%d|%i|%5d|%-5d|%05d|%+d|% d|%+05d", 42, -42, 7, 7, -7, 9, 9, 3),
         u"42|-42|    7|7    |-0007|+9| 9|+0003"},
        {Wide(u"%hhd %hd %ld %lld %jd %zd %td", 300, 70000, -5L, -(1LL << 40), intmax_t(-9), std::size_t(12),
              std::ptrdiff_t(-3)),
         u"44 4464 -5 -1099511627776 -9 12 -3"},
        {Wide(u"%I64d %I32d %Id %wd %Ld", 1LL << 50, -17, std::size_t(99), 5, 6),
         u"1125899906842624 -17 99 5 6"},
        {Wide(u"%hhu %hu %u %lu %llu %ju %zu %tu", 511u, 65537u, 4000000000u, 1UL << 40, ~0ULL, uintmax_t(8),
              std::size_t(9), std::ptrdiff_t(-1)),
         u"255 1 4000000000 1099511627776 18446744073709551615 8 9 18446744073709551615"},
        {Wide(u"%#o %#x %#X %08.3x %-6o| %X", 8u, 255u, 255u, 26u, 8u, 0xABCDEFu),
         u"010 0xff 0XFF      01a 10    | ABCDEF"},
        {Wide(u"%hhx %hx %lx %llX %I64x", 0x1FFu, 0x1FFFFu, 0xDEADUL, 0xBEEFULL, 0xCAFEULL),
         u"ff ffff dead BEEF cafe"},
        {Wide(u"[%*d][%*d][%-*d]", 5, 1, -5, 2, 4, 3),
         u"[    1][2    ][3   ]"},
        {Wide(u"[%.3d][%.*d][%.*d][%8.3d]", 7, 2, 5, -1, 6, -9),
         u"[007][05][6][    -009]"},
        {Wide(u"%f %.2f %10.3f %-10.1f| %+.0f %#.0f", 3.14159, 2.675, -1.5, 2.25, 2.5, 3.0),
         u"3.141590 2.67     -1.500 2.2       | +2 3."},
        {Wide(u"%e %E %.3e %g %G %g %a %A %F", 12345.678, 0.000123, 1e300, 0.0001, 1e-10, 100000.0, 1.0, 255.5, 1.5),
         u"1.234568e+04 1.230000E-04 1.000e+300 0.0001 1E-10 100000 0x1p+0 0X1.FFP+7 1.500000"},
        {Wide(u"%Lf %.3Le %Lg", 1.25L, 2.5L, 1e-5L),
         u"1.250000 2.500e+00 1e-05"},
        {Wide(u"[%c][%3c][%-3c][%C][%hc][%lC][%wC][%lc][%wc][%Lc]", u'\u00e9', 'a', 'b', 0x1E9, 0x1E9, 0x20AC, 0x20AC,
              0x20AC, 0x41, 0x20AC),
         u"[\u00e9][  a][b  ][\u00e9][\u00e9][\u20ac][\u20ac][\u20ac][A][\u20ac]"},
        {Wide(u"[%s][%S][%hs][%ls][%ws][%lS][%wS][%hS]", u"wide", "narrow", "caf\xC3\xA9", u"l", u"w", u"L", u"W",
              "hS"),
         u"[wide][narrow][caf\u00e9][l][w][L][W][hS]"},
        {Wide(u"[%8s][%-8s][%.2s][%8.2s][%.0s]", u"ab", u"cd", u"efgh", u"ijkl", u"mn"),
         u"[      ab][cd      ][ef][      ij][]"},
        {Wide(u"[%.1s][%.2s][%.3s]", u"\U0001F600", u"\U0001F600", u"a\U0001F600"),
         u"[][\U0001F600][a\U0001F600]"},
        {Wide(u"[%.4hs][%.3S][%6hs][%hs][%S]", "caf\xC3\xA9", "abcdef", "x", "bad \xC3", "\xC0\xAF"),
         u"[caf\u00e9][abc][     x][][]"},
        {Wide(u"[%s][%8s][%-8hs][%.3s][%S][%.2S]", kNoWide, kNoWide, kNoNarrow, kNoWide, kNoNarrow, kNoNarrow),
         u"[(null)][  (null)][(null)  ][(nu][(null)][(n]"},
        {Wide(u"a%nb%hnc%d", static_cast<int*>(nullptr), static_cast<short*>(nullptr), 5),
         u"abc5"},
        {Wide(u"[%k][%5.2k][%-*k][%lk][%I][%q][%5%]", 9, 3),
         u"[%k][%5.2k][%-*k][%lk][%I][%q][%5%]"},
        {Wide(u"%%|%%%d%%|100%%", 50),
         u"%|%50%|100%"},
        {Wide(u"abc %5"),
         u"abc %5"},
        {Wide(u"abc %l"),
         u"abc %l"},
        {Wide(u"abc %-08."),
         u"abc %-08."},
        {Wide(u"abc %"),
         u"abc %"},
        {Wide(u"%*"),
         u"%*"},
        {Wide(u"%.*", 3),
         u"%.*"},
        {Wide(u"%I6", 1),
         u"%I6"},
        {Wide(u"%I3d", 1),
         u"%I3d"},
        {Wide(u"%hhhd", 1),
         u"%hhhd"},
        {Wide(u"%lll", 1),
         u"%lll"},
        {Wide(u"%ll", 1),
         u"%ll"},
        {Wide(u"%--++  ##00d|%-+ #0x", 5, 255u),
         u"+5|0xff"},
        {Wide(u"%0-5d|%-05d|% +d", 1, 2, 3),
         u"1    |2    |+3"},
        {Wide(u"%5.c|%.0c|%.5c", 'x', 'y', 'z'),
         u"    x|y|z"},
        {Wide(u"%d %s", 1, u"\u00fc\u00df\U0001F600"),
         u"1 \u00fc\u00df\U0001F600"},
        {Wide(u"no %s at %d", u"%d", 3),
         u"no %d at 3"},
        {Wide(u"%3$d %1$d", 1, 2, 3),
         u"%3$d %1$d"},
        {Wide(u"%'d %Zd", 1234567, 5),
         u"%'d %Zd"},
        {Wide(u"%08.3f|%-+8.2e|% 010.4g", 3.14159, -2.5, 12.0),
         u"0003.142|-2.50e+00| 000000012"},
        {Wide(u"%.0e %.0g %#g %#x %#o", 5.0, 0.5, 1.0, 0u, 0u),
         u"5e+00 0.5 1.00000 0 0"},
        {Wide(u"%lf %llf %hf %hhf %zf %jf", 1.5, 2.5, 3.5, 4.5, 5.5, 6.5),
         u"1.500000 2.500000 3.500000 4.500000 5.500000 6.500000"},
        {Wide(u"%Ls %Lx %jx %tx %zx", u"L", 0x10u, uintmax_t(0x11), std::ptrdiff_t(0x12), std::size_t(0x13)),
         u"L 10 11 12 13"},
    };
    // Other rules the cases show: %C and %hc keep only the low byte, so 0x1E9 prints é, and %.1s
    // of a single pair is empty because a pair is not split. Invalid UTF-8 under %hs gives
    // nothing, and a negative * precision counts as none. Positional forms, the ' and Z forms,
    // unknown conversions and specs cut off at the end stay as written.
    for (std::size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
        EXPECT_EQ(cases[i].got, cases[i].want) << "case " << i << ": " << ulmo::ToUtf8(cases[i].want);
    int written = 0;
    EXPECT_EQ(Wide(u"ab%ncd", &written), u"abcd");
    EXPECT_EQ(written, 0); // %n takes its argument but stores nothing
    char pointer[32];
    // The expected %p text comes from the C runtime's own snprintf.
    std::snprintf(pointer, sizeof pointer, "%p", static_cast<void*>(&written));
    EXPECT_EQ(Wide(u"%p", static_cast<void*>(&written)), ulmo::FromUtf8(pointer));
}

// Widths and precisions stop at 4096 however they are given; the text stops at the limit, and what follows
// the limit is not formatted.
TEST(FormatWide, WidthsPrecisionsAndTheLimit)
{
    // Widths stop at 4096 units, so the output is 4095 spaces plus one digit.
    const std::u16string pad(4095, u' ');
    // The 100000 limit does not cut here; only the width cap applies.
    EXPECT_EQ(Cut(100000, u"%99999d|", 1), pad + u"1|");
    EXPECT_EQ(Cut(100000, u"%4097s|", u"x"), pad + u"x|");
    // A negative width from the arguments, even INT_MIN, left-justifies the value and is capped
    // the same way.
    EXPECT_EQ(Cut(100000, u"%*d|", INT_MIN, 1), u"1" + pad + u"|");
    EXPECT_EQ(Cut(100000, u"%*d|", -99999, 1), u"1" + pad + u"|");
    // Precision is capped at 4096 digits too.
    EXPECT_EQ(Cut(100000, u"%.99999f", 1.0), u"1." + std::u16string(4096, u'0'));
    EXPECT_EQ(Cut(100000, u"%.*f", 5000, 1.0), u"1." + std::u16string(4096, u'0'));
    // A negative precision from the arguments counts as none.
    EXPECT_EQ(Wide(u"[%.*s]", INT_MIN, u"abc"), u"[abc]");
    // Under the default limit, the same width is cut to kMaxMessageUnits.
    EXPECT_EQ(Wide(u"%99999d", 1).size(), ulmo::kMaxMessageUnits);

    EXPECT_EQ(Cut(5, u"abcdefgh"), u"abcde");
    // The pair would need units 3 and 4 under a limit of 3, so it and everything after it are left
    // out.
    EXPECT_EQ(Cut(3, u"ab%s", u"\U0001F600xyz"), u"ab");
    EXPECT_EQ(Cut(1, u"%d%d", 123, 456), u"1");
    EXPECT_EQ(Cut(0, u"%s", u"abc"), u"");
    // Ten format characters give five percent signs, cut to four.
    EXPECT_EQ(Cut(4, u"%%%%%%%%%%"), u"%%%%");
}

// Adapter for ChangedBlock: npos selects the default limit, and other values pass through as they
// are.
std::u16string FormatWithLimit(const char16_t* format, va_list args, std::size_t maxUnits)
{
    return ulmo::FormatWide(format, args, maxUnits == std::u16string::npos ? ulmo::kMaxMessageUnits : maxUnits);
}

// Every output of 40,000 random calls (formats of every conversion, flag, width, precision and length, with
// their arguments, a quarter of them with a small limit) hashed per block of 1,000, as the formatter printed
// them with its own engine, before it shared one with Tessaly's log. The numbers come from this machine's C
// runtime, as the formatter's do.
TEST(FormatWide, RandomFormatsPrintAsBeforeTheEngineWasShared)
{
    const std::vector<std::uint64_t> recorded = {
        0x7ADE93663E3DC8CFULL, 0x3E4F5B673E0FD831ULL, 0x7E2FBB1C57ED8D8DULL, 0x324DA4B910C1D6E4ULL,
        0xD4D3F9B73EA37277ULL, 0x600B8EED58DD1407ULL, 0xA1034FF658110C79ULL, 0x62E49A3E68B633CAULL,
        0xE34107F38CEB60F2ULL, 0x63B3D693BAA8E5C6ULL, 0xD856A6178CA647DAULL, 0xF5B3B935EFE72249ULL,
        0xBBB09B6AEA363F2EULL, 0x5F5BB8E05B3C41E7ULL, 0x36B0263AB919B393ULL, 0xFC55C387F3557DC7ULL,
        0x4F03F4DCBDD902E5ULL, 0xFEE57083A1D37055ULL, 0x2954585609BAEB30ULL, 0x8230753005441234ULL,
        0x5EDD1C84C52AB14EULL, 0xC5895BC53738481CULL, 0x1C954CAF14DEF6D4ULL, 0x1180086C783B1CD7ULL,
        0x9902AB6925B3DE2AULL, 0xA93FF3A83F9ADD2DULL, 0x3FCA38C0443C1ECAULL, 0x552585C13EA5DA51ULL,
        0x54BF5A1024DAA18CULL, 0xCFB9C9F30FDBDA61ULL, 0x35C32D28C7492CB3ULL, 0xDD0B409BFB99AB09ULL,
        0xCBC5E3B85FF64BFAULL, 0x7862A113B8F2CBF6ULL, 0x933438518C02937EULL, 0xFCA96E21C50B8356ULL,
        0xA007C4BC1AF37160ULL, 0xA811BF12EF70001AULL, 0xFE9FC08AF02C20F2ULL, 0xFDD17D22EA9259ACULL};
    // With blocks of 1000, the 40 recorded hashes cover 40,000 calls from seed 0x5EED; the test
    // expects ChangedBlock to report nothing.
    EXPECT_EQ(testkit::ChangedBlock(&FormatWithLimit, ulmo::WideFormatRules(), true, 0x5EED, recorded, 1000), "");
}

TEST(FormatNarrow, CutsAtTheLimitOnACharacterBoundary)
{
    // Narrow output is capped at kMaxMessageUnits bytes.
    EXPECT_EQ(Narrow("%s", std::string(10000, 'x').c_str()).size(), ulmo::kMaxMessageUnits);
    // The two-byte é would end one byte past the limit.
    const std::string text = std::string(ulmo::kMaxMessageUnits - 1, 'a') + "\xC3\xA9";
    const std::string cut = Narrow("%s", text.c_str());
    EXPECT_EQ(cut, std::string(ulmo::kMaxMessageUnits - 1, 'a'));
    // The cut text is still valid UTF-8, since FromUtf8 gives empty text for invalid input.
    EXPECT_FALSE(ulmo::FromUtf8(cut).empty());
}

TEST(TextConversion, InvalidInputGivesAnEmptyText)
{
    EXPECT_EQ(ulmo::FromUtf8("a\xE2\x82\xAC\xF0\x9F\x98\x80"), u"a\u20AC\U0001F600");
    EXPECT_EQ(ulmo::ToUtf8(u"a\u20AC\U0001F600"), "a\xE2\x82\xAC\xF0\x9F\x98\x80");
    // A truncated sequence or an overlong form yields empty text rather than a partial one.
    EXPECT_EQ(ulmo::FromUtf8("bad \xC3"), u"");
    EXPECT_EQ(ulmo::FromUtf8("overlong \xC0\xAF"), u"");
    // A lone high surrogate makes ToUtf8 return an empty string.
    EXPECT_EQ(ulmo::ToUtf8(std::u16string(u"lone ") + char16_t(0xD800)), "");
    // A null pointer also gives empty text.
    EXPECT_EQ(ulmo::FromUtf8(static_cast<const char*>(nullptr)), u"");
}

} // namespace
