#include "RunDelimiters.h"
#include "TextCharClasses.h"

#include <gtest/gtest.h>

namespace {

using namespace RunDelimiters;

std::u16string U(const std::string& utf8)
{
    return WideString::FromUTF8(utf8).UTF16();
}

std::string Shown(const Boundary& b)
{
    if (b.kind == IQvStylingCoreUtils::kCharacterCount)
        return "count " + std::to_string(b.count);
    return "'" + b.delimiter.GetUTF8String() + "' " + (b.delimiterSide ? "outside" : "inside") + " #" +
           std::to_string(b.count);
}

TEST(RunDelimitersTest, CharacterClasses)
{
    using namespace TextCharClasses;
    for (UTF32TextChar c : {0x07u, 0x09u, 0x0Au, 0x2Cu, 0x3Au, 0x2010u, 0x2013u, 0x2015u})
        EXPECT_TRUE(IsStrongDelimiter(c) && IsPunctuation(c)) << std::hex << c;
    for (UTF32TextChar c : {0x0Du, 0x20u, 0x2Eu, 0x2016u, 0x41u})
        EXPECT_FALSE(IsStrongDelimiter(c)) << std::hex << c;
    for (UTF32TextChar c : {0x21u, 0x2Fu, 0x3Fu, 0x7Eu, 0xBFu, 0x3002u, 0x30FBu, 0xFF1Fu, 0xFFFCu})
        EXPECT_TRUE(IsPunctuation(c)) << std::hex << c;
    for (UTF32TextChar c : {0x30u, 0x39u, 0x41u, 0x7Au, 0x20u, 0xC0u, 0x0Du, 0xFF02u, 0x1F600u})
        EXPECT_FALSE(IsPunctuation(c)) << std::hex << c;
    for (UTF32TextChar c : {0x20u, 0xA0u, 0x2000u, 0x200Bu, 0x3000u})
        EXPECT_TRUE(IsWhiteSpace(c)) << std::hex << c;
    for (UTF32TextChar c : {0x09u, 0x0Du, 0x200Cu, 0x41u})
        EXPECT_FALSE(IsWhiteSpace(c)) << std::hex << c;
}

TEST(RunDelimitersTest, EndOfARunByTheFirstMatchingRule)
{
    struct Case
    {
        const char* text; // the run, then what follows it
        int32 runLength;
        const char* expected;
    };
    const Case cases[] = {
        {"Name\tva", 4, "'\t' outside #1"},        // a strong delimiter follows
        {"Name: x", 5, "':' inside #1"},           // the run ends with one
        {"a \xE2\x80\x93", 1, "'\xE2\x80\x93 ' outside #1"}, // punctuation after a white space after it
        {"a. b", 3, "'. ' inside #1"},             // punctuation and white space end it
        {"a-b c", 3, "' ' outside #1"},            // white space follows
        {"end.)x", 4, "')' outside #1"},           // punctuation follows
        {"x,y,z", 4, "',' inside #2"},             // the second comma of the run
        {"x\ty\tz", 3, "'\t' outside #2"},         // the second tab, after the run
        {"words", 4, "count 4"},                   // nothing to tell the end by
        {"ab", 2, "count 2"},                      // nothing read after the run
        {". x", 2, "count 2"},                     // a two-unit delimiter the search cannot meet at index 0
    };
    for (const Case& c : cases)
        EXPECT_EQ(Shown(DescribeEnd(U(c.text), c.runLength)), c.expected) << c.text;
}

TEST(RunDelimitersTest, StartOfARunByTheFirstMatchingRule)
{
    struct Case
    {
        const char* text; // up to two characters before the run, then the run
        int32 before;
        const char* expected;
    };
    const Case cases[] = {
        {"a\tBold\r", 2, "'\t' outside #1"},
        {"ab:xy", 2, "':' inside #1"},
        {"\xE2\x80\x93 tail", 2, "'\xE2\x80\x93 ' outside #1"},
        {"ab \xE2\x80\x94x", 2, "'\xE2\x80\x94 ' inside #1"}, // an em dash after the run's first (white) character
        {"A\tB\t\r", 2, "'\t' outside #2"},                   // the run's own tab is met first from the end
        {"abcd", 2, "count 2"},
        {"word", 0, "count 4"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Shown(DescribeStart(U(c.text), c.before)), c.expected) << c.text;
}

TEST(RunDelimitersTest, SearchRules)
{
    const WideString tab(u"\t"), dashSpace(u"\u2013 ");
    const std::u16string text = U("a\tb\tc\t");
    EXPECT_EQ(Find(text, tab, 1, true), 1);
    EXPECT_EQ(Find(text, tab, 3, true), 5);
    EXPECT_EQ(Find(text, tab, 4, true), -1);
    EXPECT_EQ(Find(text, tab, 1, false), 5);
    EXPECT_EQ(Find(text, tab, 3, false), 1);
    EXPECT_EQ(Find(text, tab, 0, true), -1);
    // Two units: the dash counts only beside white space; never at index 0 forward or the last index backward.
    const std::u16string dashes = U("\xE2\x80\x93x \xE2\x80\x93y\xE2\x80\x93 z\xE2\x80\x93");
    EXPECT_EQ(Find(dashes, dashSpace, 1, true), 3);
    EXPECT_EQ(Find(dashes, dashSpace, 2, true), 5);
    EXPECT_EQ(Find(dashes, dashSpace, 3, true), -1) << "the last dash has no white space beside it";
    EXPECT_EQ(Find(dashes, dashSpace, 1, false), 5);
    EXPECT_EQ(Find(dashes, dashSpace, 2, false), 3);
    EXPECT_EQ(Find(dashes, dashSpace, 3, false), -1);
    EXPECT_EQ(CountThrough(text, tab, 3, true), 2);
    EXPECT_EQ(CountThrough(text, tab, 2, true), 0) << "no occurrence there";
    EXPECT_EQ(CountThrough(text, tab, 1, false), 3);
}

/// Every run boundary that a record describes is found again at the same place in the same text.
TEST(RunDelimitersTest, ADescribedBoundaryIsFoundAgainInTheSameText)
{
    const char* texts[] = {
        "Name:\tvalue, more \xE2\x80\x93 and so on. End\r",
        "a \xE2\x80\x93 b \xE2\x80\x93 c\r",
        "1, 2, 3,, 4 ,5\r",
        "tab\there\tand\tthere\r",
        "x . y .z  ..  w\r",
        "\xE5\x90\x8D\xE5\x89\x8D\xE3\x80\x82\xE3\x81\x82\xE3\x80\x81\xE3\x81\x84\r",
        "\xF0\x9F\x98\x80:\xF0\x9F\x98\x80 \xF0\x9F\x98\x80\r",
    };
    for (const char* utf8 : texts) {
        const std::u16string text = U(utf8);
        const int32 len = static_cast<int32>(text.size());
        for (int32 n = 1; n < len; ++n) {
            const Boundary b = DescribeEnd(text.substr(0, static_cast<size_t>(std::min(len, n + 2))), n);
            if (b.kind != IQvStylingCoreUtils::kToDelimiter)
                continue;
            const int32 dl = b.delimiter.NumUTF16TextChars();
            const int32 i = Find(text, b.delimiter, b.count, true);
            ASSERT_GE(i, 0) << utf8 << " end " << n;
            EXPECT_EQ(b.delimiterSide ? i - dl + 1 : i + dl, n) << utf8 << " end " << n << " " << Shown(b);
        }
        for (int32 s = 1; s < len; ++s) {
            const int32 before = std::min(2, s);
            const Boundary b = DescribeStart(text.substr(static_cast<size_t>(s - before)), before);
            if (b.kind != IQvStylingCoreUtils::kToDelimiter)
                continue;
            const int32 dl = b.delimiter.NumUTF16TextChars();
            const int32 i = Find(text, b.delimiter, b.count, false);
            ASSERT_GE(i, 0) << utf8 << " start " << s;
            const int32 d = len - i;
            EXPECT_EQ(b.delimiterSide ? d - dl : d + dl - 1, len - s) << utf8 << " start " << s << " " << Shown(b);
        }
    }
}

} // namespace
