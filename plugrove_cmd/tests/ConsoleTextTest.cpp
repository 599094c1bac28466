// What a process cannot observe on its own: the display-name decision and the column and escape helpers.
#include "CPlugrove.h"
#include "ConsoleText.h"
#include "ResultNotifier.h"

#include <gtest/gtest.h>

namespace {

// 0 when the name is followed by a space and a parenthesised ver part, with extra spaces inside
// allowed; -512 when that space, the closing parenthesis or the whole part is missing.
TEST(CPlugroveDisplayNameTest, VersionedDisplayNames)
{
    struct Case
    {
        const char* text;
        std::int32_t result;
    };
    const Case cases[] = {
        {"Pagemont (ver 14.0)", 0},         {"Pagemont  (  ver 14.0)", 0}, {"Pagemont ( ver 14.0 )", 0},
        {"Pagemont (ver 14.0", -512},       {"Pagemont", -512},            {"Pagemont(ver 14.0)", -512},
        {"Others", -512},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CPlugrove::splitDisplayName(c.text), c.result) << c.text;
    // Runs of spaces shrink to one, and a trailing one stays.
    EXPECT_EQ(CPlugrove::normalizeDisplayName("a   b  c "), "a b c ");
}

// Shorter text is padded to the width; text as long as the width is cut to width minus 3 plus
// "...", so 51 a's in a column of 51 give 48 a's and the dots.
TEST(ConsoleTextTest, FitColumnCutsOrPads)
{
    EXPECT_EQ(plugrove_text::FitColumn(std::string(50, 'a'), 51), std::string(50, 'a') + " ");
    EXPECT_EQ(plugrove_text::FitColumn(std::string(51, 'a'), 51), std::string(48, 'a') + "...");
    EXPECT_EQ(plugrove_text::FitColumn(std::string(61, 'b'), 61), std::string(58, 'b') + "...");
    EXPECT_EQ(plugrove_text::FitColumn("", 4), "    ");
}

// Quotes, backslashes, newlines and control characters are escaped in every text field, while the
// code stays a bare number.
TEST(ConsoleTextTest, ResultPayloadEscapesEveryText)
{
    EXPECT_EQ(ResultNotifier::payload(-5, "a\"b", "install", "n\\\n\x01", ""),
              "{\"ReturnCode\":-5,\"ReturnMsg\":\"a\\\"b\",\"Operation\":\"install\",\"BundleId\":\"n\\\\\\n\\u0001\","
              "\"Version\":\"\"}");
}

} // namespace
