#include "SendrelConnectorAppInfoList.h"
#include "SendrelSpecifier.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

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

// What a record's path becomes, followed one redirection at a time with the chain of records passed: the
// path of the last record along the chain that has one, stopping where the chain comes back to a record
// it passed; else the target's own path. Paths are taken as they were before.
std::vector<std::string> ChainResolution(const std::vector<std::string>& specifiers,
                                         const std::vector<std::string>& paths,
                                         const std::vector<std::string>& redirects)
{
    auto find = [&](const std::string& name) -> long {
        for (size_t i = 0; i < specifiers.size(); ++i)
            if (specifiers[i] == name)
                return long(i);
        return -1;
    };
    std::vector<std::string> result = paths;
    for (size_t i = 0; i < specifiers.size(); ++i) {
        const long first = redirects[i].empty() ? -1 : find(redirects[i]);
        if (first < 0)
            continue;
        std::set<long> chain{long(i)};
        std::string last;
        for (long at = first; at >= 0 && chain.insert(at).second; at = redirects[at].empty() ? -1 : find(redirects[at]))
            if (!paths[at].empty())
                last = paths[at];
        result[i] = last.empty() ? paths[first] : last;
    }
    return result;
}

// Random registries of chains, cycles, self-redirections, empty paths and missing targets resolve as
// following each chain one step at a time does.
TEST(SendrelConnectorAppInfoList, RedirectionsResolveAsTheirChainsLead)
{
    std::mt19937 random(23);
    for (int round = 0; round < 2000; ++round) {
        const size_t n = 1 + random() % 9;
        std::vector<std::string> specifiers, paths, redirects;
        RoZavirod::SendrelConnectorAppInfoList list;
        for (size_t i = 0; i < n; ++i) {
            specifiers.push_back("app" + std::to_string(i));
            paths.push_back(random() % 3 ? "/opt/p" + std::to_string(i) : "");
            const unsigned r = random() % 4;
            redirects.push_back(r == 0 ? "" : r == 1 ? "gone" : "app" + std::to_string(random() % n));
            auto* app = new RoZavirod::SendrelConnectorAppInfo;
            app->specifier = specifiers[i].c_str();
            app->path = paths[i].c_str();
            app->redirectTo = redirects[i].c_str();
            ASSERT_TRUE(list.AddApp(app));
        }
        ASSERT_TRUE(list.ResolveRedirects());
        const std::vector<std::string> expected = ChainResolution(specifiers, paths, redirects);
        for (size_t i = 0; i < n; ++i)
            ASSERT_STREQ(list.Get(i)->path.CStr(), expected[i].c_str()) << "round " << round << " record " << i;
    }
}

// A chain of 20,000 redirections and a flat store of 20,000 records took minutes: each redirection was
// followed again from every record, and every added record was compared with all before it.
TEST(SendrelConnectorAppInfoList, LongChainsAndLargeStoresResolve)
{
    constexpr int kCount = 20000;
    RoZavirod::SendrelConnectorAppInfoList chain, flat;
    for (int i = 0; i < kCount; ++i) {
        auto* app = new RoZavirod::SendrelConnectorAppInfo;
        app->specifier = ("app" + std::to_string(i)).c_str();
        if (i + 1 < kCount)
            app->redirectTo = ("app" + std::to_string(i + 1)).c_str();
        else
            app->path = "/opt/end";
        ASSERT_TRUE(chain.AddApp(app));
        auto* same = new RoZavirod::SendrelConnectorAppInfo;
        same->specifier = "manager";
        same->path = ("/opt/m" + std::to_string(i)).c_str();
        ASSERT_TRUE(flat.AddApp(same));
    }
    EXPECT_FALSE(flat.AddApp(new RoZavirod::SendrelConnectorAppInfo(*flat.Get(kCount / 2))));
    ASSERT_TRUE(chain.ResolveRedirects());
    ASSERT_TRUE(flat.ResolveRedirects());
    EXPECT_STREQ(chain.Get(0)->path.CStr(), "/opt/end");
    EXPECT_STREQ(chain.Get(kCount / 2)->path.CStr(), "/opt/end");
    EXPECT_STREQ(flat.Find("manager")->path.CStr(), "/opt/m0");
    EXPECT_EQ(flat.Count(), size_t(kCount));
}

} // namespace
