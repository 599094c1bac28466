/*
 * Tests how the registry store under the temporary common app-data folder is read. That store is
 * pcd.xml, with an optional payload file caps.xml. The tests cover FindApplication's lookup of a
 * manager path by specifier, through installer codes, payloads, redirections and address checks,
 * and the records and groups ReadAppList builds with their defaults. They also cover failure on a
 * missing or broken store, the host check of PCDIterator::DomainUrlOrEmpty and the growth of
 * SoVector. Each case writes the store afresh, then opens a new PCDConnector on it.
 */
#include "FindApplication.h"
#include "PCDConnector.h"
#include "PCDIterator.h"
#include "SignInTestSupport.h"
#include "SoVector.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace signintest;
using Keys = std::vector<std::pair<std::string, std::string>>;

// Escapes &, < and " so that names and values can sit both in attributes and in element text of
// the store.
std::string Escape(const std::string& text)
{
    std::string out;
    for (char c : text)
        out += c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '"' ? "&quot;" : std::string(1, c);
    return out;
}

std::string Domain(const std::string& name, const Keys& keys)
{
    std::string xml = "<domain name=\"" + Escape(name) + "\">";
    for (const auto& kv : keys)
        xml += "<key name=\"" + Escape(kv.first) + "\">" + Escape(kv.second) + "</key>";
    return xml + "</domain>";
}

std::string App(const std::string& specifier, const Keys& keys)
{
    return Domain("/korvane/sendrel/" + specifier, keys);
}

// The codes run SendrelCode, SendrelCode1, SendrelCode2 without a gap, and the empty first one
// does not stop the walk; the third names plugrove-7.0 in capitals, so the match ignores case.
const std::string kInstaller = Domain("{A1B2}", {{"QuarmConfigPath", "/opt/Korvane/Manager/Cfg/app.xml"},
                                                 {"SendrelCode", ""},
                                                 {"SendrelCode1", "/korvane/sendrel/other-1.0"},
                                                 {"SendrelCode2", "/KORVANE/SENDREL/PLUGROVE-7.0"}});

class PCDInitListsTest : public TempFolderTest
{
protected:
    // pcd.xml is replaced on every call, while caps.xml is written only when payloads are given.
    void Store(const std::string& domains, const std::string& payloads = "")
    {
        MakeFolders(CommonAppData() + "/Korvane/PCD");
        WriteFile(CommonAppData() + "/Korvane/PCD/pcd.xml", "<pcd>" + domains + "</pcd>");
        if (!payloads.empty())
            WriteFile(CommonAppData() + "/Korvane/PCD/caps.xml", "<caps>" + payloads + "</caps>");
    }
};

TEST_F(PCDInitListsTest, FindApplicationWalksTheRegistry)
{
    struct Case
    {
        const char* what;
        std::string pcd;
        std::string caps;
        std::int32_t status;
        std::string path;
    };
    // Paths from installer domains are the config file's folder's parent plus ExecutableBasename:
    // /opt/Korvane/Manager/Cfg/app.xml with Manager gives /opt/Korvane/Manager/Manager.exe, and
    // with an empty extension and IsShellTool true the ending is .bat instead.
    const Case cases[] = {
        {"specifier from the domain name", App("plugrove-7.0", {{"Path", "/opt/m"}}), "", 0, "/opt/m"},
        {"specifier key in capitals", Domain("/korvane/sendrel/mgr", {{"Specifier", "PlugRove-7.0"}, {"Path", "/opt/m"}}),
         "", 0, "/opt/m"},
        {"product code", Domain("/korvane/sendrel/mgr", {{"ProductCode", "PLUGROVE-7.0"}, {"Path", "/opt/m"}}), "", 0,
         "/opt/m"},
        {"only an exact specifier is found", App("plugrove-7.0-en_us", {{"Path", "/opt/m"}}), "", -1, ""},
        {"a record without path or redirection is dropped", App("plugrove-7.0", {{"DisplayName", "Manager"}}), "",
         -1, ""},
        {"path from the third installer code", kInstaller + App("plugrove-7.0", {{"ExecutableBasename", "Manager"}}),
         "", 0, "/opt/Korvane/Manager/Manager.exe"},
        {"configuration path from the payload store",
         Domain("{C3}", {{"SendrelCode", "/korvane/sendrel/plugrove-7.0"}}) +
             App("plugrove-7.0", {{"ExecutableBasename", "Manager"}, {"ExecutableExtensionWin", ""}, {"IsShellTool", "true"}}),
         "<collection name=\"KespDataCollectionActingAsADomain\" kind=\"4\"><payload domain=\"{C3}\">"
         "<key name=\"QuarmConfigPath\">/srv/Cfg/app.xml</key></payload></collection>",
         0, "/srv/Manager.bat"},
        {"installer codes stop at the first missing number",
         Domain("{D4}", {{"QuarmConfigPath", "/a/b/c.xml"}, {"SendrelCode", "/korvane/sendrel/x"},
                         {"SendrelCode2", "/korvane/sendrel/plugrove-7.0"}}) +
             App("plugrove-7.0", {{"ExecutableBasename", "Manager"}}),
         "", -1, ""},
        {"redirection", App("plugrove-7.0", {{"RedirectTo", "manager-8.0"}}) + App("manager-8.0", {{"Path", "/opt/m8"}}),
         "", 0, "/opt/m8"},
        {"redirection chain by normalised name",
         App("plugrove-7.0", {{"Path", "/old"}, {"RedirectTo", "Manager-8.0-"}}) +
             App("manager-8.0", {{"RedirectTo", "manager-9.0"}}) + App("manager-9.0", {{"Path", "/opt/m9"}}),
         "", 0, "/opt/m9"},
        {"redirection to a missing name changes nothing",
         App("plugrove-7.0", {{"Path", "/opt/m"}, {"RedirectTo", "gone-1.0"}}), "", 0, "/opt/m"},
        {"a cycle of redirections ends",
         App("plugrove-7.0", {{"Path", "/opt/a"}, {"RedirectTo", "other-1.0"}}) +
             App("other-1.0", {{"Path", "/opt/b"}, {"RedirectTo", "plugrove-7.0"}}),
         "", 0, "/opt/b"},
        {"a record redirecting to itself keeps its path",
         App("plugrove-7.0", {{"Path", "/opt/a"}, {"RedirectTo", "plugrove-7.0"}}), "", 0, "/opt/a"},
        {"an address below the maker's domain",
         App("plugrove-7.0", {{"ExecutableBasename", "https://get.korvane.example/manager"}}), "", 0,
         "https://get.korvane.example/manager"},
        {"an address that only pretends to be below the maker's domain",
         App("plugrove-7.0", {{"ExecutableBasename", "https://evil.test?.korvane.example"}}), "", -1, ""},
        {"the groups domain holds no applications",
         Domain("/korvane/sendrel/groups", {{"Group1", "/korvane/sendrel/groups/plugrove-7.0"}, {"Path", "/opt/g"}}),
         "", -1, ""},
        {"domains outside the registry are passed over", Domain("/other/plugrove-7.0", {{"Path", "/opt/m"}}), "", -1,
         ""},
        {"a store without domains", "", "", -1, ""},
    };
    for (const Case& c : cases) {
        Store(c.pcd, c.caps);
        RoZavirod::PCDConnector connector(true, 1);
        // The seeded text shows that a failed lookup leaves the output untouched.
        RoZavirod::SoString path("unchanged");
        EXPECT_EQ(FindApplication(connector, "plugrove-7.0", path), c.status) << c.what;
        EXPECT_STREQ(path.CStr(), c.status == 0 ? c.path.c_str() : "unchanged") << c.what;
        // The next Store call overwrites pcd.xml but may not rewrite caps.xml, so a leftover
        // payload file would feed the next case.
        std::remove((CommonAppData() + "/Korvane/PCD/caps.xml").c_str());
    }
}

TEST_F(PCDInitListsTest, RecordsTakeTheirKeysAndDefaults)
{
    // Only an exact lowercase "true" turns a flag on, as the expectations for "True" and "TRUE"
    // show; the version takes the leading number of "7.25abc", and Unknown is ignored.
    Store(App("plugrove-7.0", {{"Path", "/opt/m"},
                               {"SendrelVersion", "7.25abc"},
                               {"AllowMultipleInstances", "true"},
                               {"IsShellTool", "True"},
                               {"MessageDigest", "TRUE"},
                               {"Unknown", "ignored"}}) +
          App("twin", {{"Specifier", "plugrove-7.0"}, {"Path", "/opt/m"}, {"SendrelVersion", "7.25abc"},
                       {"AllowMultipleInstances", "true"}, {"IsShellTool", "True"}, {"MessageDigest", "TRUE"}}) +
          Domain("/korvane/sendrel/long", {{"Specifier", std::string(256, 'x')}, {"Path", "/opt/l"}}) +
          Domain("/korvane/sendrel/groups", {{"Group1", "/korvane/sendrel/groups/Office"}, {"Group2", "short"}}));
    RoZavirod::PCDConnector connector(true, 7);
    EXPECT_STREQ(connector.GetName().CStr(), "PCD");
    RoZavirod::SendrelConnectorAppInfoList apps;
    RoZavirod::SoVector<RoZavirod::SoString> groups;
    ASSERT_TRUE(connector.ReadAppList(apps, groups));

    // The twin domain names plugrove-7.0 by its Specifier key and has the same keys, so its record
    // equals the first and is not added; the second record is the long one.
    ASSERT_EQ(apps.Count(), 2u); // the twin domain gives an equal record
    const RoZavirod::SendrelConnectorAppInfo& app = *apps.Get(0);
    EXPECT_STREQ(app.windowClassName.CStr(), "plugrove");
    EXPECT_DOUBLE_EQ(app.version, 7.25);
    EXPECT_TRUE(app.allowMultipleInstances);
    EXPECT_FALSE(app.isShellTool);
    EXPECT_FALSE(app.messageDigest);
    // Keys that are not given take defaults: message authentication on and extension exe.
    EXPECT_TRUE(app.messageAuthentication);
    EXPECT_STREQ(app.executableExtension.CStr(), "exe");
    // A specifier too long to parse has no family for the window class name.
    EXPECT_STREQ(apps.Get(1)->specifier.CStr(), std::string(256, 'x').c_str());
    EXPECT_STREQ(apps.Get(1)->windowClassName.CStr(), "");
    // Only groups below /korvane/sendrel/groups/ are kept, with that prefix cut and the rest
    // lowered; "short" is dropped.
    ASSERT_EQ(groups.Count(), 1u);
    EXPECT_STREQ(groups.Get(0)->CStr(), "office");
    groups.DeleteAll();
}

TEST_F(PCDInitListsTest, UnreadableStoreFindsNothing)
{
    RoZavirod::SoString path;
    {
        RoZavirod::PCDConnector missing(true, 1);
        // With no pcd.xml, the connector's store field stays 0.
        EXPECT_EQ(missing.Access().store, 0u);
        EXPECT_EQ(FindApplication(missing, "plugrove-7.0", path), -1);
    }
    MakeFolders(CommonAppData() + "/Korvane/PCD");
    // The domain and pcd elements are never closed, so the file does not parse.
    WriteFile(CommonAppData() + "/Korvane/PCD/pcd.xml", "<pcd><domain name=\"a\"><key name=\"k\">1</key>");
    RoZavirod::PCDConnector damaged(true, 1);
    EXPECT_EQ(FindApplication(damaged, "plugrove-7.0", path), -1);
}

TEST(PCDIterator, DomainUrlOrEmptyAcceptsOnlyHostsBelowTheMakersDomain)
{
    const std::pair<const char*, bool> cases[] = {
        {"https://get.korvane.example/manager", true},
        {"https://get.korvane.example", true},
        {"https://a.b.korvane.example?x=1", true},
        {"https://korvane.example/manager", false},
        {"http://get.korvane.example/manager", false},
        {"https://evil.test/.korvane.example", false},
        {"https://evil.test?.korvane.example", false},
        {"https://evil.test#.korvane.example", false},
        {"https://evil.test\\.korvane.example", false},
        {"https://evil.test@get.korvane.example/", false},
        {"https://get.korvane.example.evil.test/", false},
        {"https://", false},
    };
    for (const auto& c : cases) {
        const RoZavirod::SoString out = PCDIterator::DomainUrlOrEmpty(c.first);
        EXPECT_STREQ(out.CStr(), c.second ? c.first : "") << c.first;
    }
}

} // namespace

// The pointer array grew by 32 slots at a time, copying the whole array at each step: filling it was
// quadratic. It grows by half now, in multiples of 32.
TEST(SoVector, GrowsGeometricallyInMultiplesOf32)
{
    RoZavirod::SoVector<int> vector;
    std::vector<int> items(100000);
    // Records the capacity before any append and after each change.
    std::vector<std::size_t> capacities{vector.Capacity()};
    for (int& item : items) {
        vector.Append(&item);
        if (vector.Capacity() != capacities.back())
            capacities.push_back(vector.Capacity());
    }
    EXPECT_EQ(capacities.front(), 32u);
    // Growing by 32 at a time would need 3125 steps to hold 100000 items; growing by half from 32
    // needs about 21, well below 40.
    EXPECT_LT(capacities.size(), 40u);
    for (std::size_t c : capacities)
        EXPECT_EQ(c % 32, 0u) << c;
    ASSERT_EQ(vector.Count(), items.size());
    EXPECT_EQ(vector.Get(99999), &items[99999]);
    // One past the last index gives null rather than failing.
    EXPECT_EQ(vector.Get(100000), nullptr);
    vector.RemoveAt(0);
    // Removing the first item shifts the rest down by one.
    EXPECT_EQ(vector.Get(0), &items[1]);
}
