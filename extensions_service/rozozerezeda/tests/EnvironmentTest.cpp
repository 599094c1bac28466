// The environment, paths and time conversions.
#include <cstdlib>
#include <unistd.h>

#include "KnownFolders.h"
#include "ModulePath.h"
#include "ScopedEnv.h"
#include "TestSupport.h"

using namespace roztest;

namespace {

data::IVCString* S(const char* text) { return data::AutoStringUTF8(text); }

TEST_F(PoolTest, Variables)
{
    system::IVCEnvironment* env = system::Environment();
    data::IVCString* name = S("ROZ_TEST_VARIABLE");
    // Setting a null value removes the variable, so the test starts from an unset state even if an
    // earlier run left it behind.
    env->SetVariable(name, nullptr);
    EXPECT_EQ(env->GetVariable(name, nullptr), nullptr);
    // When the variable is unset, GetVariable hands back the fallback argument instead of null.
    EXPECT_EQ(env->GetVariable(name, S("fallback"))->Equals(S("fallback")), true);
    env->SetVariable(name, S("v\xC3\xA9"));
    EXPECT_EQ(Text(env->GetVariable(name, nullptr)), "v\xC3\xA9");
    // Variables() returns a map keyed by the same name objects, and its value matches what
    // GetVariable returned.
    EXPECT_EQ(Text(static_cast<data::IVCString*>(env->Variables()->Get(name))), "v\xC3\xA9");
    // An empty value stays set and reads back as an empty string, unlike the null result seen when
    // the variable is unset.
    env->SetVariable(name, S(""));
    EXPECT_EQ(Text(env->GetVariable(name, nullptr)), "");
    env->SetVariable(name, nullptr);
    // Removal reaches the C library environment itself, so getenv sees no entry either.
    EXPECT_EQ(std::getenv("ROZ_TEST_VARIABLE"), nullptr);
    // A name containing '=' makes setenv fail with errno 22. Only the message prefix is checked,
    // because the text after the errno comes from the platform.
    EXPECT_EQ(Raised([&] { env->SetVariable(S("BAD=NAME"), S("x")); }).rfind(
                  "rozozerezeda::system::VCSysError: setenv('BAD=NAME', 'x') failed <22: ", 0),
              0u);
    // A null name raises VCNullPtr; the fallback is not used.
    EXPECT_EQ(Raised([&] { env->GetVariable(nullptr, nullptr); }), "rozozerezeda::base::VCNullPtr: ");
}

TEST_F(PoolTest, ProcessFacts)
{
    system::IVCEnvironment* env = system::Environment();
    EXPECT_EQ(env->ProcessId(), static_cast<uint32_t>(::getpid()));
    EXPECT_EQ(Text(env->ModulePath()), platform::ExecutablePath());
    data::IVCList* args = env->Arguments();
    // Arguments() caches its list, so a second call returns the same object.
    EXPECT_EQ(args, env->Arguments()); // cached
    ASSERT_GE(args->Count(), 1);
    // Only the last component of the first argument is compared, because that argument may hold a
    // relative path while ExecutablePath is absolute.
    EXPECT_TRUE(data::AutoStringUTF8(platform::ExecutablePath())->EndsWith(
        system::LastPathComponent(static_cast<data::IVCString*>(args->ObjectAt(0)))));
    EXPECT_EQ(Text(env->NullDevice()), "/dev/null");
    EXPECT_GT(env->UserName()->Length(), 0);
    EXPECT_TRUE(env->TempPath()->EndsWith(data::MakeLiteral("/")));
    EXPECT_EQ(Text(env->GetTempDirectory(S("sub"))), platform::JoinPath(platform::TempFolder(), "sub"));
}

TEST_F(PoolTest, FoldersFollowTheirVariables)
{
    system::IVCEnvironment* env = system::Environment();
    {
        // With HOME unset, HomeDirectory falls back to the null device path.
        const testkit::ScopedEnv home("HOME", nullptr);
        EXPECT_EQ(Text(env->HomeDirectory()), "/dev/null");
    }
    {
        // The roaming folder comes from this variable. A subpath is joined onto it with a single
        // '/', and null yields the root itself.
        const testkit::ScopedEnv roaming("PLATFORM_ROAMING_APPDATA", "/tmp/roz-roaming");
        EXPECT_EQ(Text(env->GetAppDataDirectory(nullptr)), "/tmp/roz-roaming");
        EXPECT_EQ(Text(env->GetAppDataDirectory(S("Vendor/App"))), "/tmp/roz-roaming/Vendor/App");
    }
    {
        // The scoped folder restores the working directory when the block ends, so the chdir to
        // "/" does not leak into later tests.
        const testkit::ScopedWorkingFolder here("."); // goes back to this folder at the end
        env->SetCurrentDirectory(S("/"));
        EXPECT_EQ(Text(env->CurrentDirectory()), "/");
    }
    // chdir failing with errno 2 maps to VCFileNotFound, and the message carries the call, the
    // errno and its text.
    EXPECT_EQ(Raised([&] { env->SetCurrentDirectory(S("/no/such/folder")); }),
              "rozozerezeda::io::VCFileNotFound: chdir('/no/such/folder') failed <2: No such file or directory>");
}

TEST_F(PoolTest, PathOperations)
{
    struct Case
    {
        const char* first;
        const char* second;
        const char* joined;
    };
    // CombinePath never doubles a trailing '/', lets an absolute second part replace the first,
    // and returns the non-empty part when the other is empty.
    const Case cases[] = {
        {"/var/log/", "service", "/var/log/service"},
        {"/var/log", "service", "/var/log/service"},
        {"/var/log", "/etc/x", "/etc/x"},
        {"", "name", "name"},
        {"/var", "", "/var"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(system::CombinePath(S(c.first), S(c.second))), c.joined);
    EXPECT_EQ(Raised([] { system::CombinePath(nullptr, S("x")); }), "rozozerezeda::base::VCNullPtr: ");

    // LastPathComponent ignores one trailing '/', so "/var/log/" gives "log", while "/" alone
    // gives an empty string.
    const std::pair<const char*, const char*> names[] = {
        {"/usr/bin/KorvaneExtensionsService", "KorvaneExtensionsService"},
        {"/var/log/", "log"},
        {"plain", "plain"},
        {"/", ""},
    };
    for (const auto& n : names)
        EXPECT_EQ(Text(system::LastPathComponent(S(n.first))), n.second);
}

TEST(Time, Conversions)
{
    // 2147483.648 s is 2147483648 ms, one past INT32_MAX, and that case yields all ones.
    // 2147483.647 s gives exactly 2147483647.
    EXPECT_EQ(system::SecondsToMillis(2147483.648), 0xFFFFFFFFu);
    EXPECT_EQ(system::SecondsToMillis(1.5), 1500u);
    EXPECT_EQ(system::SecondsToMillis(2147483.647), 2147483647u);
    // This low and high word pair is the file time that FileTimeToSeconds maps to exactly 0
    // seconds.
    EXPECT_DOUBLE_EQ(system::FileTimeToSeconds(0xD53E8000u, 0x019DB1DEu), 0.0);
    // A two-second margin allows for the clock ticking between the two reads.
    EXPECT_NEAR(system::NowSeconds(), static_cast<double>(::time(nullptr)), 2.0);
}

} // namespace
