#include "QvWideFormat.h"
#include "RandomWideFormats.h"

#include <climits>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>

namespace {

std::string Format(const UTF16TextChar* format, ...)
{
    std::u16string out;
    va_list args;
    va_start(args, format);
    QvWideFormat::AppendV(out, format, args);
    va_end(args);
    return QvWideFormat::ToUTF8(out);
}

TEST(QvWideFormat, StringConversionsFollowTheWideConvention)
{
    EXPECT_EQ(Format(u"[%s]", u"wide"), "[wide]");
    EXPECT_EQ(Format(u"[%ls]", u"wide"), "[wide]");
    EXPECT_EQ(Format(u"[%ws]", u"wide"), "[wide]");
    EXPECT_EQ(Format(u"[%hs]", "narrow"), "[narrow]");
    EXPECT_EQ(Format(u"[%S]", "narrow"), "[narrow]");
    EXPECT_EQ(Format(u"[%s]", u"caf\u00e9 \u2603 \U0001F600"), "[caf\xC3\xA9 \xE2\x98\x83 \xF0\x9F\x98\x80]");
    EXPECT_EQ(Format(u"[%hs]", "caf\xE9"), "[caf\xC3\xA9]"); // not UTF-8: read in the system script
    EXPECT_EQ(Format(u"[%s]", static_cast<const UTF16TextChar*>(nullptr)), "[(null)]");
}

TEST(QvWideFormat, PlainNumbersReadAsTheCRuntimePrintsThem)
{
    const long long signedValues[] = {0, 7, -1, 2147483647LL, -2147483647LL - 1, 9223372036854775807LL,
                                      -9223372036854775807LL - 1};
    char expected[64];
    for (long long v : signedValues) {
        std::snprintf(expected, sizeof expected, "%lld|%d|%ld", v, static_cast<int>(v), static_cast<long>(v));
        EXPECT_EQ(Format(u"%lld|%d|%ld", v, static_cast<int>(v), static_cast<long>(v)), expected) << v;
    }
    const unsigned long long unsignedValues[] = {0, 42, 4294967295ULL, 18446744073709551615ULL};
    for (unsigned long long v : unsignedValues) {
        std::snprintf(expected, sizeof expected, "%llu|%u|%lu", v, static_cast<unsigned>(v), static_cast<unsigned long>(v));
        EXPECT_EQ(Format(u"%llu|%u|%lu", v, static_cast<unsigned>(v), static_cast<unsigned long>(v)), expected) << v;
    }
    EXPECT_EQ(Format(u"[%5d|%-3u|%+d|%.3d|%x]", 42, 7u, 5, 9, 255), "[   42|7  |+5|009|ff]");
}

TEST(QvWideFormat, WidthAndPrecision)
{
    struct Case
    {
        const UTF16TextChar* format;
        int width, precision;
        const char* expected;
    };
    const Case cases[] = {
        {u"[%-*.*ls]", 15, 15, "[default        ]"},
        {u"[%-*.*ls]", 4, 4, "[defa]"},
        {u"[%*.*ls]", 9, 3, "[      def]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Format(c.format, c.width, c.precision, u"default"), c.expected) << c.expected;
    EXPECT_EQ(Format(u"[%-4s]", u"ab"), "[ab  ]");
    EXPECT_EQ(Format(u"[%6s]", u"ab"), "[    ab]");
    EXPECT_EQ(Format(u"[%*s]", 4, u""), "[    ]");
    EXPECT_EQ(Format(u"[%.1s]", u"\U0001F600x"), "[]"); // a surrogate pair is never cut in two
    EXPECT_EQ(Format(u"[%.2s]", u"\U0001F600x"), "[\xF0\x9F\x98\x80]");
}

TEST(QvWideFormat, APrecisionReadsNoUnitBeyondIt)
{
    // Exactly the units the precision allows, with nothing after them: the unit past them is not there.
    for (size_t n = 1; n <= 6; ++n) {
        std::unique_ptr<UTF16TextChar[]> units(new UTF16TextChar[n]);
        for (size_t i = 0; i < n; ++i)
            units[i] = static_cast<UTF16TextChar>(u'a' + i);
        const std::string expected = "[" + std::string("abcdef", n) + "]";
        std::u16string format = u"[%." + std::u16string(1, static_cast<UTF16TextChar>(u'0' + n)) + u"ls]";
        EXPECT_EQ(Format(format.c_str(), units.get()), expected) << n;
        EXPECT_EQ(Format(u"[%.*s]", static_cast<int>(n), units.get()), expected) << n;
    }
    // A pair cut by the precision is left out whole, also when its low half lies beyond the precision.
    const UTF16TextChar pair[] = {u'x', 0xD83D};
    EXPECT_EQ(Format(u"[%.2ls]", pair), "[x]");
}

TEST(QvWideFormat, HugeWidthsAndPrecisionsAreBounded)
{
    struct Case
    {
        const UTF16TextChar* format;
        int star; // the argument of "*", when the format has one
        size_t length;  // of the output
    };
    const Case cases[] = {
        {u"%*s", INT_MIN, 4096},           // left-aligned, as a negative width asks, and clamped
        {u"%*s", -5, 5},
        {u"%*s", INT_MAX, 4096},
        {u"%3000000000s", 0, 4096},         // more digits than an int holds
        {u"%-99999999999999999999s", 0, 4096},
        {u"%.3000000000ls", 0, 2},          // a precision beyond the text keeps all of it
        {u"%.99999999999999999999s", 0, 2},
        {u"%3000000000.3000000000s", 0, 4096},
        {u"%.3000000000d", 0, 300},         // numbers: the widest a number is printed
        {u"%3000000000d", 0, 300},
    };
    for (const Case& c : cases) {
        const std::u16string f(c.format);
        const std::string out = f.find(u'*') != std::u16string::npos ? Format(c.format, c.star, u"ab")
                                : f.back() == u'd'                   ? Format(c.format, 42)
                                                                     : Format(c.format, u"ab");
        EXPECT_EQ(out.size(), c.length) << QvWideFormat::ToUTF8(f) << " " << c.star;
        if (f.back() == u's') {
            EXPECT_NE(out.find("ab"), std::string::npos) << QvWideFormat::ToUTF8(f);
        }
    }
    EXPECT_EQ(Format(u"[%*s]", -4, u"ab"), "[ab  ]");
    EXPECT_EQ(Format(u"[%*s]", INT_MIN, u"ab").substr(0, 4), "[ab ");
}

TEST(QvWideFormat, NumbersAsTheRuntimePrintsThem)
{
    EXPECT_EQ(Format(u"%04d%02d%02d %02d:%02d:%02d.%03d %4u", 2024, 3, 5, 14, 7, 9, 42, 7u),
              "20240305 14:07:09.042    7");
    EXPECT_EQ(Format(u"%d %i %x %X %o %u", -5, 12, 255u, 255u, 8u, 4000000000u), "-5 12 ff FF 10 4000000000");
    EXPECT_EQ(Format(u"%lld %I64d %zu %ld", -1234567890123LL, 9876543210LL, size_t(17), -3L),
              "-1234567890123 9876543210 17 -3");
    EXPECT_EQ(Format(u"%.6f %5.1f %-6.2f| %e %g", 1.5, 2.25, -0.5, 1000.0, 0.0001), "1.500000   2.2 -0.50 | 1.000000e+03 0.0001");
    EXPECT_EQ(Format(u"%c%c %hc %%", int(u'a'), int(u'\u2603'), int('z')), "a\xE2\x98\x83 z %");
}

TEST(QvWideFormat, OddConversionsAreWrittenAsTheyStand)
{
    int count = 7;
    EXPECT_EQ(Format(u"100%"), "100%");
    EXPECT_EQ(Format(u"%y %d", 3), "%y 3");
    EXPECT_EQ(Format(u"a%nb", &count), "ab");
    EXPECT_EQ(count, 7); // "%n" writes nothing
}

// A number was printed into a fixed buffer of 1 KiB and dropped whole when it did not fit.
TEST(QvWideFormat, ANumberLongerThanAKibibyteIsPrintedWhole)
{
    const std::string out = Format(u"[%.300Lf]", 0x1p3400L); // 1024 digits before the point
    ASSERT_EQ(out.size(), 1 + 1024 + 1 + 300 + 1u);
    EXPECT_EQ(out.substr(1024, 3), "6.0");
}

std::u16string AppendFormatted(const char16_t* format, va_list args, std::size_t)
{
    std::u16string out;
    QvWideFormat::AppendV(out, format, args);
    return out;
}

// Every output of 40,000 random calls (formats of every conversion, flag, width, precision and length, with
// their arguments) hashed per block of 1,000, as the formatter printed them with its own engine, before it
// shared one with the console tool's log. Long doubles lie in the range of doubles, where no number outgrew
// the old engine's buffer. The numbers come from this machine's C runtime, as the formatter's do.
TEST(QvWideFormat, RandomFormatsPrintAsBeforeTheEngineWasShared)
{
    const std::vector<std::uint64_t> recorded = {
        0xAA1DE98FAA46859FULL, 0x57778DA4BE384D3AULL, 0x82C9F99CCC29CE64ULL, 0x3C616A1E1FC33E89ULL,
        0x916C982B06B6611EULL, 0xB43D78A33272BF7FULL, 0x32E04FC1656BC6BCULL, 0x0BCE58D999D0D2AAULL,
        0x37D54BF12D3F8CB7ULL, 0x6ECA4DC7D3380ECDULL, 0xD314EA4FF26E9D28ULL, 0x11ED4F5E35EE7F99ULL,
        0x74D86FC090CA2C65ULL, 0x93753C5E217B75DBULL, 0x4263FA422D431E2FULL, 0x0A82894E6261B624ULL,
        0xA55BD1210865C198ULL, 0x1919F75AA650A4B2ULL, 0xA5D3B372DA8D8E2DULL, 0x7B58BE3259F816DCULL,
        0xCB860495330F6D3CULL, 0x31DDACEE8CD37EB3ULL, 0x4A09516F8C85E0E3ULL, 0xB6211494425FE9A5ULL,
        0x763A2ADACE378308ULL, 0x84D14D5A854BB39FULL, 0xE8DFE533CC6ED1CCULL, 0x89E8BEC817850DC6ULL,
        0x8E9FBF09CD265267ULL, 0x7BA80E68EDA61D7AULL, 0x670854992133FF31ULL, 0xD344BFAA1CF70085ULL,
        0xD5BFE7B7532278E4ULL, 0xDBC0A0AC180FF981ULL, 0x6180541697BB3506ULL, 0x4C9A0E0EDE5F5CFBULL,
        0x8022F077E5F0A257ULL, 0x1B71C9A6F621A0A4ULL, 0xEF20A1EF73634AE8ULL, 0x131B322FF327C583ULL};
    EXPECT_EQ(testkit::ChangedBlock(&AppendFormatted, QvWideFormat::Rules(), false, 0x5EED, recorded, 1000), "");
}

TEST(QvWideFormat, LoneSurrogatesBecomeReplacementCharacters)
{
    std::u16string text = u"a";
    text.push_back(0xD800);
    text += u"b";
    text.push_back(0xDC00);
    EXPECT_EQ(QvWideFormat::ToUTF8(text), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
}

} // namespace
