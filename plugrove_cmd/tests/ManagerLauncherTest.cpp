/*
 * Checks that ManagerLauncher::launch starts the manager recorded for the plugrove-7.0 specifier
 * in the registry file under the temporary common app-data folder, passing the locale as its only
 * argument. Each start of the test manager is expected to leave one line in starts.log, holding
 * the program and its arguments. The launch returns without waiting, so the fixture polls that
 * log. A wrong specifier, a missing store and a path that is not an absolute path to a file must
 * start nothing.
 */
#include "ManagerLauncher.h"
#include "SignInTestSupport.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

namespace {

using namespace signintest;

class ManagerLauncherTest : public TempFolderTest
{
protected:
    // Replaces the whole registry with one domain, so each call drops the record written before
    // it.
    void Registry(const std::string& specifier, const std::string& path)
    {
        MakeFolders(CommonAppData() + "/Korvane/PCD");
        WriteFile(CommonAppData() + "/Korvane/PCD/pcd.xml",
                  "<pcd><domain name=\"/korvane/sendrel/" + specifier + "\"><key name=\"Path\">" + path +
                      "</key></domain></pcd>");
    }

    std::string StartsLog() const { return LocalAppData() + "/Korvane/Plugrove Manager/starts.log"; }

    /// The manager's start records, once there are at least count of them (the launch does not wait).
    std::vector<std::string> Starts(std::size_t count) const
    {
        std::vector<std::string> lines;
        // Polls up to 400 times at 50 ms, about 20 seconds in all, then returns what there is,
        // which may be fewer than count.
        for (int i = 0; i < 400; ++i) {
            lines = Lines(ReadFile(StartsLog()));
            if (lines.size() >= count)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return lines;
    }

    // The text from "arguments": through the first ] after it, or empty when the record has none.
    static std::string Arguments(const std::string& record)
    {
        const std::size_t from = record.find("\"arguments\":");
        return from == std::string::npos ? "" : record.substr(from, record.find(']', from) + 1 - from);
    }
};

TEST_F(ManagerLauncherTest, StartsTheRegisteredManagerWithTheLocaleAsItsOnlyArgument)
{
    Registry("plugrove-7.0", MANAGER_APP_FILE);
    EXPECT_EQ(ManagerLauncher::launch("de_DE"), 0);
    // An empty locale is still passed, as one empty argument.
    EXPECT_EQ(ManagerLauncher::launch(""), 0);
    const std::vector<std::string> starts = Starts(2);
    ASSERT_EQ(starts.size(), 2u);
    // The two starts may record in either order.
    std::vector<std::string> args{Arguments(starts[0]), Arguments(starts[1])};
    std::sort(args.begin(), args.end());
    EXPECT_EQ(args[0], "\"arguments\":[\"\"]");
    EXPECT_EQ(args[1], "\"arguments\":[\"de_DE\"]");
    EXPECT_NE(starts[0].find(std::string("\"program\":\"") + MANAGER_APP_FILE + "\""), std::string::npos);
}

TEST_F(ManagerLauncherTest, WithoutARegistryRecordNothingStarts)
{
    EXPECT_EQ(ManagerLauncher::launch("de_DE"), -1); // no store at all
    Registry("plugrove-8.0", MANAGER_APP_FILE);
    EXPECT_EQ(ManagerLauncher::launch("de_DE"), -1);
    Registry("plugrove-7.0", MANAGER_APP_FILE);
    EXPECT_EQ(ManagerLauncher::launch("fr_FR"), 0);
    const std::vector<std::string> starts = Starts(1);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(Arguments(starts[0]), "\"arguments\":[\"fr_FR\"]");
}

TEST_F(ManagerLauncherTest, OnlyAnAbsolutePathToAFileIsStarted)
{
    // A bare name would be looked up in PATH, where a manager is waiting.
    const std::string folder = std::filesystem::path(MANAGER_APP_FILE).parent_path().string();
    const std::string name = std::filesystem::path(MANAGER_APP_FILE).filename().string();
    testkit::ScopedEnv path("PATH", folder + ":/usr/bin:/bin");
    for (const std::string& refused : {name, folder, Root() + "/missing"}) {
        Registry("plugrove-7.0", refused);
        // Each refused path still gives 0 yet must leave no start record; the x_ prefix would show
        // which one slipped through.
        EXPECT_EQ(ManagerLauncher::launch("x_" + refused), 0) << refused;
    }
    Registry("plugrove-7.0", MANAGER_APP_FILE);
    EXPECT_EQ(ManagerLauncher::launch("de_DE"), 0);
    Starts(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // room for a wrongly started one to record
    const std::vector<std::string> starts = Lines(ReadFile(StartsLog()));
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(Arguments(starts[0]), "\"arguments\":[\"de_DE\"]");
}

} // namespace
