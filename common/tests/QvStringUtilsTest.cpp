/*
 * Checks the string helpers: formatting reals and integers into a WideString, parsing ints and
 * doubles with an error code and a count of unread characters, comparison and search, space
 * stripping, UTF-8 decoding with and without a validity flag, and conversion to narrow text in the
 * system code page. Indexes and counts are in characters, where a surrogate pair is one. Most
 * tests are tables of cases run through one loop.
 */
#include "QvStringUtils.h"

#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <vector>

using namespace QvStringUtils;

namespace {

// The literals below are UTF-8, so W and U8 let each expectation be written and compared as a
// plain std::string.
WideString W(const char* utf8)
{
    return WideString::FromUTF8(utf8);
}

std::string U8(const WideString& w)
{
    return w.GetUTF8String();
}

TEST(QvStringUtils, AppendReal)
{
    // A null expected text means the result must equal what snprintf prints with %.*f. Precision
    // -1 gives six decimals either way.
    struct Case
    {
        double v;
        int32 precision;
        bool16 round;
        const char* expected;
    } cases[] = {
        {0.29, 2, kFalse, "0.28"}, // 0.29 * 100 lies just below 29
        {0.29, 2, kTrue, "0.29"},
        {2.5, 0, kTrue, "3"},
        {-2.5, 0, kTrue, "-2"},
        {1.5, -1, kFalse, "1.500000"},
        {1.5, -1, kTrue, "1.500000"},
        {-1.125, 2, kFalse, "-1.13"}, // cut towards minus infinity
        {-1.125, 2, kTrue, "-1.12"},  // halves go up
        {1.125, 2, kTrue, "1.13"},
        {0.0, 3, kFalse, "0.000"},
        {1e300, 2, kFalse, nullptr}, // long results are not cut
        // Too large to bring to the precision, or a precision beyond a double: printed as it is.
        {1e300, 10, kTrue, nullptr},
        {1.5, 309, kTrue, nullptr},
        {1.5, 400, kFalse, nullptr},
        {-1.5, 2000000000, kTrue, nullptr},
        {0.0, 309, kFalse, nullptr},
        {-1e308, 5, kFalse, nullptr},
    };
    // Each case starts from "x=" to check that AppendReal appends rather than replaces.
    for (const Case& c : cases) {
        WideString s(W("x="));
        AppendReal(s, c.v, c.precision, c.round);
        if (c.expected) {
            EXPECT_EQ(U8(s), std::string("x=") + c.expected) << c.v << " at " << c.precision;
            continue;
        }
        // The digits the C runtime prints for the value at that precision (at most 1074 decimals).
        const int32 shown = c.precision < 1074 ? c.precision : 1074;
        // 2048 bytes hold the longest case: "1." followed by 1074 decimals, or the 309 integer
        // digits of -1e308 with five decimals.
        std::vector<char> printed(2048);
        std::snprintf(printed.data(), printed.size(), "%.*f", static_cast<int>(shown), c.v);
        EXPECT_EQ(U8(s), std::string("x=") + printed.data()) << c.v << " at " << c.precision;
    }
}

TEST(QvStringUtils, IntegersAppendAndSet)
{
    WideString s(W("n"));
    // Written as -2147483647 - 1 so the expression stays an int32; 2147483648 alone does not fit
    // one.
    AppendInt(s, -2147483647 - 1);
    EXPECT_EQ(U8(s), "n-2147483648");
    // SetInt replaces the whole content, dropping "n", and returns the string itself.
    EXPECT_EQ(U8(SetInt(s, 42)), "42");
    SetReal(s, 2.0, 1, kFalse);
    EXPECT_EQ(U8(s), "2.0");
}

TEST(QvStringUtils, ParseInt)
{
    struct Case
    {
        const char* text;
        // error is 0 on success, 1 for empty text and 2 when characters are left over or none are
        // digits. rest counts the characters not consumed. Out-of-range values clamp to INT32_MAX
        // or INT32_MIN with error 0. Leading spaces are skipped, but a trailing one is left over.
        // The emoji after 7 counts as one character.
        int32 value, error, rest;
    } cases[] = {
        {"42x", 42, 2, 1},   {"", 0, 1, 0},       {"abc", 0, 2, 3},         {"  -17", -17, 0, 0},
        {"   ", 0, 2, 3},    {"+5", 5, 0, 0},     {"99999999999", INT32_MAX, 0, 0},
        {"-99999999999", INT32_MIN, 0, 0},        {"12 ", 12, 2, 1},        {"7\xF0\x9F\x98\x80", 7, 2, 1},
    };
    for (const Case& c : cases) {
        // Preset to -1 so a case fails if ParseInt leaves either output unwritten.
        int32 error = -1, rest = -1;
        EXPECT_EQ(ParseInt(W(c.text), &error, &rest), c.value) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
        EXPECT_EQ(rest, c.rest) << c.text;
    }
    // Both output pointers may be null.
    EXPECT_EQ(ParseInt(W("3"), nullptr, nullptr), 3);
}

TEST(QvStringUtils, ParseDouble)
{
    struct Case
    {
        const char* text;
        double value;
        // Unlike ParseInt, "abc" gives error 1 here. A comma is not read as a decimal point, so
        // "1,5" stops after 1 with two characters left.
        int32 error, rest;
    } cases[] = {
        {"abc", 0, 1, 3}, {" 1.5", 1.5, 0, 0}, {"", 0, 1, 0}, {"2.5kg", 2.5, 2, 2}, {"-0.25", -0.25, 0, 0},
        {"1,5", 1, 2, 2},
        // Beyond a double: a failed parse of its own.
        {"1e999999", HUGE_VAL, kParseOverflow, 0}, {"-1e400", -HUGE_VAL, kParseOverflow, 0},
        {"1e400x", HUGE_VAL, kParseOverflow, 1},
        // The largest double, and a value below the smallest normal one, are read.
        {"1.7976931348623157e308", 1.7976931348623157e308, 0, 0}, {"1e-310", 1e-310, 0, 0},
    };
    for (const Case& c : cases) {
        int32 error = -1, rest = -1;
        EXPECT_EQ(ParseDouble(W(c.text), &error, &rest), c.value) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
        EXPECT_EQ(rest, c.rest) << c.text;
    }
}

// The flag makes case matter: kFalse treats "abc" and "ABC" as equal. Against an empty string the
// result is exactly 1 or -1.
TEST(QvStringUtils, CompareAndEquality)
{
    EXPECT_LT(CompareText(W("abc"), kFalse, W("ABD")), 0);
    EXPECT_EQ(CompareText(W("abc"), kFalse, W("ABC")), 0);
    EXPECT_NE(CompareText(W("abc"), kTrue, W("ABC")), 0);
    EXPECT_EQ(CompareText(W(""), kTrue, W("")), 0);
    EXPECT_EQ(CompareText(W("a"), kFalse, W("")), 1);
    EXPECT_EQ(CompareText(W(""), kFalse, W("a")), -1);
    EXPECT_GT(CompareText(W("abc"), kFalse, W("ab")), 0); // the shorter ends with character 0

    // The third argument makes case matter. The fourth lets a prefix match: "Ar" matches "Area"
    // and an empty string matches anything.
    EXPECT_TRUE(IsEqualText(W("Area"), W("AREA"), false, false));
    EXPECT_FALSE(IsEqualText(W("Area"), W("AREA"), true, false));
    EXPECT_TRUE(IsEqualText(W("Area"), W("Ar"), false, true));
    EXPECT_FALSE(IsEqualText(W("Area"), W("Ar"), false, false));
    EXPECT_TRUE(IsEqualText(W(""), W("anything"), true, true));
    EXPECT_TRUE(IsEqualText(W(""), W(""), true, false));
}

TEST(QvStringUtils, Searching)
{
    // The start index counts characters. A start equal to the length, a negative start, an empty
    // needle or a needle longer than the text all give -1.
    EXPECT_EQ(FindSubstring(W("abcabc"), W("bc"), 2), 4);
    EXPECT_EQ(FindSubstring(W("abcabc"), W("bc"), 6), -1);
    EXPECT_EQ(FindSubstring(W("abcabc"), W("bc"), -1), -1);
    EXPECT_EQ(FindSubstring(W("abc"), W(""), 0), -1);
    EXPECT_EQ(FindSubstring(W("ab"), W("abc"), 0), -1);
    // Indexes count characters: the emoji is one.
    EXPECT_EQ(FindSubstring(W("\xF0\x9F\x98\x80xy"), W("y"), 0), 2);
    EXPECT_TRUE(ContainsText(W("hello"), W("ll"), 0));
    // Searching from index 1 cannot see the "he" at 0.
    EXPECT_FALSE(ContainsText(W("hello"), W("he"), 1));

    EXPECT_EQ(FindChar(W("a.b.c"), '.', 0), 1);
    EXPECT_EQ(FindChar(W("a.b.c"), '.', 2), 3);
    EXPECT_EQ(FindChar(W("a.b.c"), '.', -1), -1);
    EXPECT_EQ(FindCharBackward(W("a.b.c"), '.'), 3);
    EXPECT_EQ(LastIndexOfChar(W("a.b.c"), 'z'), -1);
    // A code point above 16 bits is matched whole, and its index counts the emoji as one
    // character.
    EXPECT_EQ(LastIndexOfChar(W("x\xF0\x9F\x98\x80y"), 0x1F600), 1);
}

TEST(QvStringUtils, StripSpaces)
{
    struct Case
    {
        const char* text;
        // Mode 0 strips leading spaces, 1 trailing, 2 both ends and 3 every space. Modes 4 and -1
        // leave the text alone. Tabs are never stripped.
        int32 mode;
        const char* expected;
    } cases[] = {
        {"  a b  ", 0, "a b  "}, {"  a b  ", 1, "  a b"}, {"  a b  ", 2, "a b"}, {"  a b  ", 3, "ab"},
        {"  a b  ", 4, "  a b  "}, {"  a b  ", -1, "  a b  "}, {"   ", 0, ""}, {"   ", 3, ""},
        {"", 2, ""}, {"\ta\t", 2, "\ta\t"},
    };
    for (const Case& c : cases) {
        WideString s(W(c.text));
        StripSpaces(s, c.mode);
        EXPECT_EQ(U8(s), c.expected) << '"' << c.text << "\" mode " << c.mode;
        // The character count must shrink along with the text.
        EXPECT_EQ(s.CharCount(), W(c.expected).CharCount());
    }
}

std::u16string Decode(const std::string& bytes, bool* valid)
{
    // Sized one unit more than the byte count. DecodeUTF8 returns one past the last unit written,
    // and the resize trims the buffer to that.
    std::u16string out(bytes.size() + 1, u'\0');
    UTF16TextChar* end = DecodeUTF8(bytes.data(), bytes.data() + bytes.size(), &out[0], valid);
    out.resize(static_cast<size_t>(end - out.data()));
    return out;
}

TEST(QvStringUtils, DecodeUTF8)
{
    // With a flag passed, decoding stops at the first malformed sequence, clears the flag and
    // keeps only what came before (withFlag). With no flag it decodes leniently to the end
    // (withoutFlag).
    struct Case
    {
        std::string bytes;
        std::u16string withFlag;
        bool valid;
        std::u16string withoutFlag;
    } cases[] = {
        {"\xF0\x9F\x98\x80", u"\xD83D\xDE00", true, u"\xD83D\xDE00"},
        {"a\xC3\xA9", u"a\u00E9", true, u"a\u00E9"},
        {"\xE2\x82\xAC!", u"\u20AC!", true, u"\u20AC!"},
        // A byte of 0xF8 or above ends the decoding, flag or no flag.
        {"ab\xF8z", u"ab", false, u"ab"},
        {"\xFF", u"", false, u""},
        // A continuation byte as lead is decoded as two bytes, but flagged.
        {"a\x80\x41z", u"a", false, u"aAz"},
        // A surrogate code point is flagged.
        {"x\xED\xA0\x80", u"x", false, u"x\xD800"},
        // A cut sequence is flagged; without a flag only the lead byte gives 0, otherwise its last byte is
        // left out.
        {"a\xE2", u"a", false, std::u16string(u"a") + char16_t(0)},
        {"a\xC3", u"a", false, std::u16string(u"a") + char16_t(0)},
        {"\xE2\x82", u"", false, std::u16string(1, char16_t(0x2000))},
        {"\xF0\x9F\x98", u"", false, u"\xD83C\xDC00"},
        // A byte that does not continue its sequence is flagged, and nothing of the sequence is taken.
        {"\xC3\x41", u"", false, u"\u00C1"},
        {"x\xE2\x41\x42", u"x", false, u"x\u3042"},
        {"\xE2\x82\x41", u"", false, u"\u20C1"},
        {"\xF0\x9F\x98\x41", u"", false, u"\xD83D\xDE41"},
        {"\xC3\xC3\xA9", u"", false, std::u16string(u"\u00C3") + char16_t(0)},
        // Overlong forms are flagged; without a flag they are accepted.
        {"\xC0\xAF", u"", false, u"/"},
        {"a\xE0\x80\xAF", u"a", false, u"a/"},
        {"\xF0\x80\x80\xAF", u"", false, u"/"},
        // The smallest of each length is no overlong form.
        {"\xC2\x80\xE0\xA0\x80\xF0\x90\x80\x80", u"\u0080\u0800\xD800\xDC00", true,
         u"\u0080\u0800\xD800\xDC00"},
    };
    for (const Case& c : cases) {
        // Preset to the opposite of the expected value so the test sees DecodeUTF8 write it.
        bool valid = !c.valid;
        EXPECT_EQ(Decode(c.bytes, &valid), c.withFlag);
        EXPECT_EQ(valid, c.valid);
        EXPECT_EQ(Decode(c.bytes, nullptr), c.withoutFlag);
    }
}

TEST(QvStringUtils, ToNarrowUsesTheSystemScript)
{
    EXPECT_EQ(ToNarrow(W("plain ASCII")), "plain ASCII");
    // The expected bytes assume a system code page that has single-byte forms for é and €.
    EXPECT_EQ(ToNarrow(W("caf\xC3\xA9 \xE2\x82\xAC")), "caf\xE9 \x80");
    EXPECT_EQ(ToNarrow(W("")), "");
    // No counterpart: replaced, at most one byte per code unit.
    EXPECT_EQ(ToNarrow(W("a\xE4\xB8\xAD" "b")), "a?b");
    // The emoji has no single-byte form, and its two surrogate units give at most two bytes before
    // the 'x'.
    const std::string emoji = ToNarrow(W("\xF0\x9F\x98\x80" "x"));
    EXPECT_LE(emoji.size(), 3u);
    EXPECT_EQ(emoji.back(), 'x');
}

TEST(QvStringUtils, WideBufferSharesItsText)
{
    // A null WideString yields the text "<null>", not an empty buffer.
    QvWideBuffer empty = ToWideBuffer(WideString());
    EXPECT_EQ(std::u16string(empty.get()), u"<null>");
    QvWideBuffer a = ToWideBuffer(W("x\xF0\x9F\x98\x80"));
    EXPECT_EQ(std::u16string(a.get()), u"x\xD83D\xDE00");
    QvWideBuffer b = a;
    // A copy shares the same text pointer. Reassigning b afterwards leaves a's text untouched.
    EXPECT_EQ(a.get(), b.get());
    b = empty;
    EXPECT_EQ(std::u16string(b.get()), u"<null>");
    EXPECT_EQ(std::u16string(a.get()), u"x\xD83D\xDE00");
}

TEST(QvStringUtils, AssignSetAndSubstring)
{
    const std::u16string units = u"ab\xD83D\xDE00" "c";
    WideString s;
    // Five UTF-16 units make four characters because the surrogate pair is one.
    AssignUTF16Range(s, units.data(), units.data() + units.size(), 0);
    EXPECT_EQ(s.CharCount(), 4);
    EXPECT_EQ(s.NumUTF16TextChars(), 5);
    AssignUTF16Range(s, units.data(), units.data(), 0);
    EXPECT_TRUE(s.IsEmpty());

    // The huge count stops at the terminator. Count 2 takes only the first two units.
    SetFromUTF16(s, units.c_str(), 0x7FFFFFFF);
    EXPECT_EQ(s.UTF16(), units);
    SetFromUTF16(s, units.c_str(), 2);
    EXPECT_EQ(s.UTF16(), u"ab");

    WideString full(units);
    // From character 2, take two characters: the whole emoji and "c". The caller owns the result.
    std::unique_ptr<WideString> part(SubstringNew(full, 2, 2));
    EXPECT_EQ(part->UTF16(), u"\xD83D\xDE00" "c");

    WideString c(W("x"));
    // The C string is read as single-byte system text, so each 0xE9 byte becomes é, stored as two
    // UTF-8 bytes.
    AppendCString(c, "\xE9t\xE9");
    EXPECT_EQ(U8(c), "x\xC3\xA9t\xC3\xA9");
}

} // namespace
