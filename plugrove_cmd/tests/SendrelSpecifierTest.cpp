#include "SendrelConnectorAppInfoList.h"
#include "SendrelSpecifier.h"

#include <gtest/gtest.h>
#include <string>

namespace {

TEST(SendrelSpecifier, SplitsIntoFamilyVersionLocaleAndTail)
{
    struct Case
    {
        std::string text, family, version, locale, tail, normalized;
    };
    const Case cases[] = {
        {"Plugrove-7.0", "plugrove", "7.0", "", "", "plugrove-7.0"},
        {"plugrove-7.0-de_DE#beta", "plugrove", "7.0", "de_de", "beta", "plugrove-7.0-de_de#beta"},
        {"plugrove-7.0-", "plugrove", "7.0", "", "", "plugrove-7.0"},
        {"app-en_us", "app", "", "en_us", "", "app-en_us"},
        {"app-x-y#z", "app", "", "x-y", "z", "app-x-y#z"},
        {"app_tool-7", "app", "7", "", "", "app-7"},
        // A "#" before the dash that would start the locale leaves the locale empty.
        {"app-7.0#t-x", "app", "7.0", "", "t-x", "app-7.0#t-x"},
        {"app#t", "app", "", "", "t", "app#t"},
        {"app", "app", "", "", "", "app"},
        {"", "", "", "", "", ""},
        {std::string(255, 'A'), std::string(255, 'a'), "", "", "", std::string(255, 'a')},
        {std::string(256, 'a'), "", "", "", "", ""},
    };
    for (const Case& c : cases) {
        const Sendrel::Specifier s(c.text.c_str());
        EXPECT_STREQ(s.Family().CStr(), c.family.c_str()) << c.text;
        EXPECT_STREQ(s.Version().CStr(), c.version.c_str()) << c.text;
        EXPECT_STREQ(s.Locale().CStr(), c.locale.c_str()) << c.text;
        EXPECT_STREQ(s.Tail().CStr(), c.tail.c_str()) << c.text;
        EXPECT_STREQ(s.Normalized().CStr(), c.normalized.c_str()) << c.text;
    }
}

TEST(SendrelConnectorAppInfoList, FindsBySpecifierThenByNormalisedForm)
{
    RoZavirod::SendrelConnectorAppInfoList list;
    auto* app = new RoZavirod::SendrelConnectorAppInfo;
    app->specifier = "plugrove-7.0";
    app->path = "/opt/manager";
    EXPECT_TRUE(list.AddApp(app));
    auto* twin = new RoZavirod::SendrelConnectorAppInfo(*app);
    EXPECT_FALSE(list.AddApp(twin)); // an equal record is not added twice
    twin = new RoZavirod::SendrelConnectorAppInfo(*app);
    twin->version = 7.0;
    EXPECT_TRUE(list.AddApp(twin));
    ASSERT_EQ(list.Count(), 2u);

    EXPECT_EQ(list.Find("plugrove-7.0"), app);
    EXPECT_EQ(list.Find("Plugrove-7.0"), app);
    EXPECT_EQ(list.Find("plugrove-7.0-"), app);
    EXPECT_EQ(list.Find("plugrove"), nullptr);
    EXPECT_EQ(list.Find("plugrove-8.0"), nullptr);

    RoZavirod::SendrelConnectorAppInfo copy;
    EXPECT_TRUE(list.CopyTo("PLUGROVE-7.0", copy));
    EXPECT_TRUE(copy == *app);
    EXPECT_FALSE(list.CopyTo("other", copy));
}

} // namespace
