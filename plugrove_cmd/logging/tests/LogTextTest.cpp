#include "ulmo/LogText.h"

#include <gtest/gtest.h>

namespace {

std::u16string Wide(const char16_t* format, ...)
{
    va_list args;
    va_start(args, format);
    std::u16string out = ulmo::FormatWide(format, args);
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
    for (const Case& c : cases)
        EXPECT_EQ(ulmo::MaskTags(c.in), c.out) << ulmo::ToUtf8(c.in);
}

TEST(FormatWide, PercentSTakesWideTextsAndNumbersPrintAsInC)
{
    EXPECT_EQ(Wide(u"%s=%d", u"K\u00e4se", -42), u"K\u00e4se=-42");
    EXPECT_EQ(Wide(u"%hs|%S", "caf\xC3\xA9", "x"), u"caf\u00e9|x");
    EXPECT_EQ(Wide(u"[%-5s][%5s][%.2s]", u"ab", u"cd", u"efgh"), u"[ab   ][   cd][ef]");
    EXPECT_EQ(Wide(u"%5.2f %x %llu %zu %c%%", 3.14159, 255u, 1ULL << 40, std::size_t(7), u'\u00df'),
              u" 3.14 ff 1099511627776 7 \u00df%");
    EXPECT_EQ(Wide(u"%*d|%s", 4, 7, nullptr), u"   7|(null)");
    EXPECT_EQ(Wide(u"no args %"), u"no args %");
}

TEST(FormatWide, CutsAtTheLimitButNeverInsideASurrogatePair)
{
    std::u16string text(ulmo::kMaxMessageUnits - 1, u'a');
    text += u"\U0001F600"; // the pair would straddle the limit
    EXPECT_EQ(Wide(u"%s", text.c_str()), std::u16string(ulmo::kMaxMessageUnits - 1, u'a'));
    const std::u16string longer(10000, u'b');
    EXPECT_EQ(Wide(u"%s", longer.c_str()).size(), ulmo::kMaxMessageUnits);
}

TEST(FormatNarrow, CutsAtTheLimitOnACharacterBoundary)
{
    EXPECT_EQ(Narrow("%s", std::string(10000, 'x').c_str()).size(), ulmo::kMaxMessageUnits);
    const std::string text = std::string(ulmo::kMaxMessageUnits - 1, 'a') + "\xC3\xA9";
    const std::string cut = Narrow("%s", text.c_str());
    EXPECT_EQ(cut, std::string(ulmo::kMaxMessageUnits - 1, 'a'));
    EXPECT_FALSE(ulmo::FromUtf8(cut).empty());
}

TEST(TextConversion, InvalidInputGivesAnEmptyText)
{
    EXPECT_EQ(ulmo::FromUtf8("a\xE2\x82\xAC\xF0\x9F\x98\x80"), u"a\u20AC\U0001F600");
    EXPECT_EQ(ulmo::ToUtf8(u"a\u20AC\U0001F600"), "a\xE2\x82\xAC\xF0\x9F\x98\x80");
    EXPECT_EQ(ulmo::FromUtf8("bad \xC3"), u"");
    EXPECT_EQ(ulmo::FromUtf8("overlong \xC0\xAF"), u"");
    EXPECT_EQ(ulmo::ToUtf8(std::u16string(u"lone ") + char16_t(0xD800)), "");
    EXPECT_EQ(ulmo::FromUtf8(static_cast<const char*>(nullptr)), u"");
}

} // namespace
