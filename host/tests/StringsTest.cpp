#include "IDFile.h"
#include "PMString.h"
#include "StringUtils.h"
#include "WideString.h"

#include <gtest/gtest.h>

namespace {

TEST(WideString, CountsUnitsAndCharacters)
{
    WideString s = WideString::FromUTF8("a\xF0\x9F\x98\x80" "b");
    EXPECT_EQ(s.NumUTF16TextChars(), 4);
    EXPECT_EQ(s.CharCount(), 3);
    EXPECT_EQ(s.GetUTF32TextChar(1), 0x1F600u);
    EXPECT_EQ(s.GetUTF32TextChar(2), static_cast<UTF32TextChar>('b'));
    EXPECT_EQ(s.GetUTF32TextChar(3), 0u);
    EXPECT_EQ(s.Substring(1, 1).UTF16(), u"\xD83D\xDE00");
    s.Remove(0, 2);
    EXPECT_EQ(s.UTF16(), u"b");
    s.Insert(WideString("xy"), 0);
    EXPECT_EQ(s.GetUTF8String(), "xyb");
    s.Append(0x10400);
    EXPECT_EQ(s.CharCount(), 4);
    s.Truncate(1);
    EXPECT_EQ(s.GetUTF8String(), "x");
}

TEST(WideString, AppendingKeepsTheCharacterCount)
{
    // Halves of a pair appended one by one, strings and single characters: the count always matches a recount.
    const std::u16string pieces[] = {u"ab", u"\xD83D", u"\xDE00", u"\xDE00", u"\xD83D", u"", u"c\xD83D\xDE00"};
    WideString s;
    for (const std::u16string& p : pieces) {
        s.Append(WideString(p));
        EXPECT_EQ(s.CharCount(), UnicodeSavvyString::CountCharsUtil(s.GrabUTF16Buffer(), s.NumUTF16TextChars()));
    }
    s.Append(0xDE00);
    s.Append(s);
    EXPECT_EQ(s.CharCount(), UnicodeSavvyString::CountCharsUtil(s.GrabUTF16Buffer(), s.NumUTF16TextChars()));
}

TEST(WideString, CStringsAreInTheSystemScript)
{
    EXPECT_EQ(WideString("caf\xE9 \x80").UTF16(), u"caf\u00E9 \u20AC");
    EXPECT_EQ(PMString("plain").GetUTF8String(), "plain");
}

TEST(PMString, TranslatesKeysOnce)
{
    TranslationTable::Add(u"HelloKey", u"Hello ^1");
    PMString s("HelloKey");
    s.Translate();
    EXPECT_EQ(s.GetUTF8String(), "Hello ^1");
    StringUtils::ReplaceStringParameters(&s, PMString("world"));
    EXPECT_EQ(s.GetUTF8String(), "Hello world");

    PMString fixed("HelloKey", PMString::kDontTranslateDuringCall);
    fixed.Translate();
    EXPECT_EQ(fixed.GetUTF8String(), "HelloKey");
    TranslationTable::Clear();
}

TEST(StringUtils, ReplaceStringParameters)
{
    PMString s("^1-^2-^3 ^8 ^^1");
    StringUtils::ReplaceStringParameters(&s, PMString("a"), PMString("b"));
    EXPECT_EQ(s.GetUTF8String(), "a-b- ^8 ^a");
    EXPECT_EQ(StringUtils::ConvertInt32ToUTF16(-2147483647 - 1), u"-2147483648");
    EXPECT_EQ(StringUtils::ConvertInt32ToUTF16(0), u"0");
}

TEST(IDFile, NameAndParent)
{
    IDFile f(std::string("/a/b/c.txt"));
    EXPECT_EQ(f.GetFileName(), "c.txt");
    EXPECT_EQ(f.GetParent().GetPath(), "/a/b");
    EXPECT_EQ(IDFile(std::string("/c")).GetParent().GetPath(), "/");
    f.SetTString(WideString::FromUTF8("/t/\xC3\xA9"));
    EXPECT_EQ(f.GetPath(), "/t/\xC3\xA9");
}

} // namespace
