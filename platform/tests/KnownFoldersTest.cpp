/*
 * Tests that each folder lookup takes an override variable first, then the matching XDG variable,
 * then a default built from HOME or a fixed path, with any trailing slash dropped. As the
 * expectations show, a guard given nullptr leaves its variable unset for the guard's scope, so
 * values inherited from the test's own environment cannot decide a result.
 */
#include "KnownFolders.h"
#include "ModulePath.h"
#include "ScopedEnv.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

using EnvGuard = testkit::ScopedEnv;

TEST(KnownFolders, OverrideWinsOverXdgAndHome)
{
    EnvGuard home("HOME", "/home/someone");
    EnvGuard xdg("XDG_DATA_HOME", "/xdg/data/");
    {
        // The trailing slash of "/tmp/local/" is dropped from the result.
        EnvGuard over("PLATFORM_LOCAL_APPDATA", "/tmp/local/");
        EXPECT_EQ(platform::LocalAppDataFolder(), "/tmp/local");
    }
    // This override ends at the closing brace above; unsetting it also hides any value the process
    // was started with.
    EnvGuard over("PLATFORM_LOCAL_APPDATA", nullptr);
    EXPECT_EQ(platform::LocalAppDataFolder(), "/xdg/data");
    EnvGuard noXdg("XDG_DATA_HOME", nullptr);
    // With both variables gone, the folder is ".local/share" under HOME.
    EXPECT_EQ(platform::LocalAppDataFolder(), "/home/someone/.local/share");
}

TEST(KnownFolders, RoamingCommonAndTemp)
{
    EnvGuard home("HOME", "/home/someone");
    EnvGuard r1("PLATFORM_ROAMING_APPDATA", nullptr);
    EnvGuard r2("XDG_CONFIG_HOME", nullptr);
    EXPECT_EQ(platform::RoamingAppDataFolder(), "/home/someone/.config");

    EnvGuard c1("PLATFORM_COMMON_APPDATA", nullptr);
    // Only the first entry of the colon-separated list is taken.
    EnvGuard c2("XDG_CONFIG_DIRS", "/etc/one:/etc/two");
    EXPECT_EQ(platform::CommonAppDataFolder(), "/etc/one");
    EnvGuard c3("XDG_CONFIG_DIRS", nullptr);
    EXPECT_EQ(platform::CommonAppDataFolder(), "/etc/xdg");

    EnvGuard t("TMPDIR", nullptr);
    EXPECT_EQ(platform::TempFolder(), "/tmp");
}

TEST(KnownFolders, JoinPath)
{
    // The parts meet at one slash whatever slashes they bring, and an empty first part leaves the
    // second as it is.
    EXPECT_EQ(platform::JoinPath("/a/", "/b"), "/a/b");
    EXPECT_EQ(platform::JoinPath("/", "b"), "/b");
    EXPECT_EQ(platform::JoinPath("", "b"), "b");
}

TEST(ModulePath, ExecutableHoldsItsOwnCode)
{
    std::string exe = platform::ExecutablePath();
    ASSERT_FALSE(exe.empty());
    // The test expects the module that holds ExecutablePath's own code to be the executable.
    EXPECT_EQ(platform::ModulePathOf(reinterpret_cast<const void*>(&platform::ExecutablePath)), exe);
}

} // namespace
