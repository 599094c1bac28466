/*
 * Tests the text types. WideString counts UTF-16 units and characters separately and must keep its
 * character count right through appends, inserts, removals and moves. PMString compares,
 * translates, parses and appends numbers, and strips white space. StringUtils fills ^n parameters,
 * and IDFile splits paths. Table tests stream each input into the failure message so a failing row
 * can be named.
 */
#include "IDFile.h"
#include "PMString.h"
#include "StringUtils.h"
#include "WideString.h"

#include <gtest/gtest.h>
#include <type_traits>

namespace {

TEST(WideString, CountsUnitsAndCharacters)
{
    WideString s = WideString::FromUTF8("a\xF0\x9F\x98\x80" "b");
    // The four-byte UTF-8 sequence becomes a surrogate pair, giving 1 + 2 + 1 = 4 units but 3
    // characters.
    EXPECT_EQ(s.NumUTF16TextChars(), 4);
    EXPECT_EQ(s.CharCount(), 3);
    // GetUTF32TextChar and Substring index by character, so index 1 is the whole pair and index 3,
    // one past the end, gives 0.
    EXPECT_EQ(s.GetUTF32TextChar(1), 0x1F600u);
    EXPECT_EQ(s.GetUTF32TextChar(2), static_cast<UTF32TextChar>('b'));
    EXPECT_EQ(s.GetUTF32TextChar(3), 0u);
    EXPECT_EQ(s.Substring(1, 1).UTF16(), u"\xD83D\xDE00");
    // Remove counts characters too: removing 2 from 0 drops 'a' and the pair.
    s.Remove(0, 2);
    EXPECT_EQ(s.UTF16(), u"b");
    s.Insert(WideString("xy"), 0);
    EXPECT_EQ(s.GetUTF8String(), "xyb");
    // A code point above 0xFFFF appended by value adds one character of two units.
    s.Append(0x10400);
    EXPECT_EQ(s.CharCount(), 4);
    // Truncate(1) keeps the first character, so four characters shrink to "x".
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
        // After "ab", a lone high half and then a low half meet across two appends and must count
        // as one character, so summing each piece's count would be one too many; every step is
        // checked against a full recount.
        EXPECT_EQ(s.CharCount(), UnicodeSavvyString::CountCharsUtil(s.GrabUTF16Buffer(), s.NumUTF16TextChars()));
    }
    s.Append(0xDE00);
    // The string is appended to itself, so the argument is the object being changed.
    s.Append(s);
    EXPECT_EQ(s.CharCount(), UnicodeSavvyString::CountCharsUtil(s.GrabUTF16Buffer(), s.NumUTF16TextChars()));
}

TEST(WideString, MovesTakeTheTextAndLeaveTheSourceEmpty)
{
    static_assert(std::is_nothrow_move_constructible<WideString>::value, "containers move strings");
    static_assert(std::is_nothrow_move_assignable<PMString>::value, "containers move strings");
    WideString source(u"a\U0001F600b");
    WideString moved(std::move(source));
    EXPECT_EQ(moved.CharCount(), 3);
    EXPECT_EQ(moved.UTF16(), u"a\U0001F600b");
    // The moved-from string is left empty with a count of 0.
    EXPECT_TRUE(source.IsEmpty());
    EXPECT_EQ(source.CharCount(), 0);
    source = std::move(moved);
    EXPECT_EQ(source.CharCount(), 3);
    EXPECT_EQ(moved.CharCount(), 0);
    source.Append(u'c');
    // The count carried over by the move stays right for later appends: 3 + 1 = 4.
    EXPECT_EQ(source.CharCount(), 4);
}

TEST(WideString, CStringsAreInTheSystemScript)
{
    // Narrow strings are read in the system script, so the high bytes give the code points spelled
    // out in the expected UTF-16.
    EXPECT_EQ(WideString("caf\xE9 \x80").UTF16(), u"caf\u00E9 \u20AC");
    EXPECT_EQ(PMString("plain").GetUTF8String(), "plain");
}

TEST(PMString, TranslatesKeysOnce)
{
    TranslationTable::Add(u"HelloKey", u"Hello ^1");
    PMString s("HelloKey");
    // Translate swaps the key for its table entry; the ^1 placeholder is filled afterwards.
    s.Translate();
    EXPECT_EQ(s.GetUTF8String(), "Hello ^1");
    StringUtils::ReplaceStringParameters(&s, PMString("world"));
    EXPECT_EQ(s.GetUTF8String(), "Hello world");

    // Marked with kDontTranslateDuringCall, the key survives a later Translate unchanged.
    PMString fixed("HelloKey", PMString::kDontTranslateDuringCall);
    fixed.Translate();
    EXPECT_EQ(fixed.GetUTF8String(), "HelloKey");
    // The table is shared by every test in the process, so the entry is removed again.
    TranslationTable::Clear();
}

PMString P(const char* utf8)
{
    return PMString::FromUTF8(utf8);
}

TEST(PMString, CompareAndIsEqualWithAndWithoutCase)
{
    struct Case
    {
        const char* a;
        const char* b;
        int compareCase;   // sign of Compare(kTrue, ...)
        int compareNoCase; // sign of Compare(kFalse, ...)
        bool equalCase, equalNoCase, prefixNoCase;
    };
    // Case-sensitive order puts "Area" after "AREA" and "Ä" before "ä"; a string that another
    // starts with sorts before it, as "Ar" before "Area".
    const Case cases[] = {
        {"Area", "Area", 0, 0, true, true, true},
        {"Area", "AREA", 1, 0, false, true, true},
        {"Area", "Ar", 1, 1, false, false, true},
        {"ar", "AREA", 1, -1, false, false, true},
        {"", "", 0, 0, true, true, true},
        {"", "x", -1, -1, false, false, true},
        {"Untitled", "untitled", -1, 0, false, true, true},
        {"\xC3\x84pfel", "\xC3\xA4PFEL", -1, 0, false, true, true}, // lowering is not ASCII-only
        {"abc", "abd", -1, -1, false, false, false},
    };
    auto sign = [](int32 v) { return v < 0 ? -1 : v > 0 ? 1 : 0; };
    for (const Case& c : cases) {
        const PMString a = P(c.a), b = P(c.b);
        EXPECT_EQ(sign(a.Compare(kTrue, b)), c.compareCase) << c.a << " / " << c.b;
        EXPECT_EQ(sign(a.Compare(kFalse, b)), c.compareNoCase) << c.a << " / " << c.b;
        // Swapping the operands must flip the sign.
        EXPECT_EQ(sign(b.Compare(kFalse, a)), -c.compareNoCase) << c.a << " / " << c.b;
        EXPECT_EQ(a.IsEqual(b) != 0, c.equalCase) << c.a << " / " << c.b;
        EXPECT_EQ(a.IsEqual(b, kFalse, kFalse) != 0, c.equalNoCase) << c.a << " / " << c.b;
        // With kTrue as the third argument, the match succeeds when either string starts with the
        // other ignoring case, so "Area"/"Ar" and ""/"x" match but "abc"/"abd" does not.
        EXPECT_EQ(a.IsEqual(b, kFalse, kTrue) != 0, c.prefixNoCase) << c.a << " / " << c.b;
    }
}

TEST(PMString, AppendsAndReadsNumbers)
{
    PMString s("QvLog_", PMString::kDontTranslateDuringCall);
    s.AppendNumber(12);
    s.AppendNumber(-3);
    // The minimum int32 is written as -2147483647 - 1 because the literal 2147483648 does not fit
    // in an int.
    s.AppendNumber(-2147483647 - 1);
    EXPECT_EQ(s.GetUTF8String(), "QvLog_12-3-2147483648");

    struct Case
    {
        const char* text;
        int32 value;
        int32 error;
    };
    // Surrounding spaces and a plus sign are accepted; a value past the int32 range gives 0 with
    // kOutOfRange; text without a digit gives kNotANumber; anything after the number, even after a
    // space or a point, gives kTrailingCharacters.
    const Case cases[] = {
        {"60", 60, PMString::kNoError},
        {" -7 ", -7, PMString::kNoError},
        {"+2147483647", 2147483647, PMString::kNoError},
        {"-2147483648", -2147483647 - 1, PMString::kNoError},
        {"2147483648", 0, PMString::kOutOfRange},
        {"99999999999999999999", 0, PMString::kOutOfRange},
        {"", 0, PMString::kNotANumber},
        {"  ", 0, PMString::kNotANumber},
        {"x", 0, PMString::kNotANumber},
        {"-", 0, PMString::kNotANumber},
        {"7x", 0, PMString::kTrailingCharacters},
        {"1 2", 0, PMString::kTrailingCharacters},
        {"1.5", 0, PMString::kTrailingCharacters},
    };
    for (const Case& c : cases) {
        // error starts at -1 so each case shows GetAsNumber sets it, on success too.
        int32 error = -1;
        EXPECT_EQ(P(c.text).GetAsNumber(&error), c.value) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
    EXPECT_EQ(P("42").GetAsNumber(), 42);
}

TEST(PMString, StripsWhiteSpaceOfTheChosenKind)
{
    const char* text = " \t a \xC2\xA0" "b\xF0\x9F\x98\x80 \r\n"; // NBSP inside, an emoji before the trailing blanks
    struct Case
    {
        PMString::WhiteSpaceType type;
        const char* result;
    };
    // Leading and trailing stripping stop at the first kept character, so the inner space and
    // no-break space stay; kAllWhiteSpace removes them as well, no-break space included, while the
    // emoji stays in every case.
    const Case cases[] = {
        {PMString::kLeadingWhiteSpace, "a \xC2\xA0" "b\xF0\x9F\x98\x80 \r\n"},
        {PMString::kTrailingWhiteSpace, " \t a \xC2\xA0" "b\xF0\x9F\x98\x80"},
        {PMString::kLeadingAndTrailingWhiteSpace, "a \xC2\xA0" "b\xF0\x9F\x98\x80"},
        {PMString::kAllWhiteSpace, "ab\xF0\x9F\x98\x80"},
    };
    for (const Case& c : cases) {
        PMString s = P(text);
        s.StripWhiteSpace(c.type);
        EXPECT_EQ(s.GetUTF8String(), c.result) << c.type;
        EXPECT_EQ(s.CharCount(), s.AsWide().CharCount());
    }
    PMString blank = P(" \t ");
    blank.StripWhiteSpace();
    EXPECT_TRUE(blank.IsEmpty());
}

TEST(StringUtils, ReplaceStringParameters)
{
    PMString s("^1-^2-^3 ^8 ^^1");
    StringUtils::ReplaceStringParameters(&s, PMString("a"), PMString("b"));
    // With two arguments, ^1 and ^2 are filled, ^3 becomes empty, ^8 stays as text, and in ^^1
    // only the ^1 is replaced.
    EXPECT_EQ(s.GetUTF8String(), "a-b- ^8 ^a");
    EXPECT_EQ(StringUtils::ConvertInt32ToUTF16(-2147483647 - 1), u"-2147483648");
    EXPECT_EQ(StringUtils::ConvertInt32ToUTF16(0), u"0");
}

TEST(IDFile, NameAndParent)
{
    IDFile f(std::string("/a/b/c.txt"));
    EXPECT_EQ(f.GetFileName(), "c.txt");
    EXPECT_EQ(f.GetParent().GetPath(), "/a/b");
    // The parent of a file in the root folder is "/", not an empty path.
    EXPECT_EQ(IDFile(std::string("/c")).GetParent().GetPath(), "/");
    f.SetTString(WideString::FromUTF8("/t/\xC3\xA9"));
    EXPECT_EQ(f.GetPath(), "/t/\xC3\xA9");
}

} // namespace
