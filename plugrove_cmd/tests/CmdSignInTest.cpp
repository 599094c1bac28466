// Automatic sign-in during installs, driven through the real program, sign-in library and core library.
#include "CmdWorld.h"
#include "PackageMaker.h"
#include "SignInTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// The client secret that SetUp exports for every run; Device records only its SHA-256 hex digest,
// so a run given any other secret no longer matches the registered client.
const char* const kSecret = "0a1b2c3d-4e5f-6a7b-8c9d-0e1f2a3b4c5d";

std::string Account(const std::string& id, bool isDefault, bool signedIn = true)
{
    return "<Account userId=\"" + id + "\" email=\"" + id + "@example.org\" default=\"" +
           (isDefault ? "true" : "false") + "\" signedIn=\"" + (signedIn ? "true" : "false") + "\"/>";
}

class CmdSignInTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        world.WriteStandardProducts();
        // Debug records of the program's log, so that every line of the sign-in can be read.
        WriteFile(world.Root() + "/tmp/viv.debug", "");
        // Kept for the fixture's lifetime so the variable is set during every Run; Run passes it
        // through because it is not among the names it filters, unless a test puts the same name
        // into the world's own settings with SetEnv.
        secret = std::make_unique<testkit::ScopedEnv>("PLUGROVE_ZEID_CLIENT_SECRET", kSecret);
    }

    // The mode is the library file's permission bits, so a test can make it world-writable (0757)
    // to see the program refuse it.
    void InstallLibrary(unsigned mode = 0755)
    {
        // The folder sits under common-files, which Run exports as PLATFORM_COMMON_FILES, so the
        // program looks for the library inside the test's tree.
        const std::string folder = world.Root() + "/common-files/Korvane/Korvane Desktop Common/Zeid";
        signintest::MakeFolders(folder);
        signintest::CopyFile(ZEID_LIB_FILE, folder + "/ZeidLib.so", mode);
    }

    /// The accounts of the device; the command line's client is registered with the production service.
    void Device(const std::string& accounts)
    {
        // The file lives under LocalFolder, which Run exports as PLATFORM_LOCAL_APPDATA; the
        // client id here must match the one in the expected call lines of the tests.
        WriteFile(world.LocalFolder() + "/Korvane/Zeid/Zeid.xml",
                  "<Zeid><Client id=\"IvaoQyx6\" service=\"production\" secretSha256=\"" +
                      signintest::Sha256Hex(kSecret) + "\" scopes=\"openid,nimbrel,zir.Marketra_USER\"/>" + accounts +
                      "</Zeid>");
    }

    std::vector<std::string> SignInCalls() const
    {
        // The sign-in library's call log, one call per line; when the library was never loaded
        // there is no log and the tests expect an empty list.
        return signintest::Lines(ReadFile(world.LocalFolder() + "/Korvane/Zeid/Zeid.log"));
    }

    std::string Log() const { return ReadFile(world.LogFolder() + "/PGCL.log"); }
    std::string CoreJournal() const { return ReadFile(world.LocalFolder() + "/Korvane/Plugrove Nb/PlugroveCoreLib.log"); }

    /// A package that the core library installs only with accepted sign-in credentials.
    std::string LicensedPackage(const std::string& file, const std::string& id)
    {
        // The manifest targets PGMT14, one of the products WriteStandardProducts declares, and
        // adds the licensed flag as an extra field.
        const std::string path = world.Root() + "/work/" + file;
        MakePackage(path, ManifestJson(id, "Licensed " + id, "1.0", {"PGMT14"}, ",\"licensed\":true"),
                    {{"a.txt", "a"}});
        return path;
    }

    static std::string Installed(const std::string& path)
    {
        // The exact stdout of one successful install, so output for several installs can be built
        // by concatenation.
        return "Installing extension with file path = " + path +
               "\nInstallation Successful for extension with file path = " + path + "\n";
    }

    /// Whether any file of the world (other than the sign-in library itself) holds the text.
    bool AnyFileHolds(const std::string& text) const
    {
        // Walks every file under the root, including tmp with its debug records and the log
        // folder, and skips any file with a .so extension.
        for (const auto& entry : fs::recursive_directory_iterator(world.Root()))
            if (entry.is_regular_file() && entry.path().extension() != ".so" &&
                ReadFile(entry.path().string()).find(text) != std::string::npos)
                return true;
        return false;
    }

    CmdWorld world;
    std::unique_ptr<testkit::ScopedEnv> secret;
};

TEST_F(CmdSignInTest, InstallSignsInAsTheUserOfTheDevice)
{
    struct Case
    {
        const char* what;
        unsigned libraryMode; ///< 0: no library
        std::string accounts;
        bool signedIn;
        std::vector<std::string> calls;
        const char* logLine;
    };
    const std::string D = "fetchDefaultUserInfoForClientId client=IvaoQyx6 status=";
    const std::string A = "fetchAccounts client=IvaoQyx6 status=";
    const std::string T = "fetchAccessToken client=IvaoQyx6 user=";
    const std::string start = "createRef service=production";
    const std::string released = "releaseData status=0";
    const std::string end = "releaseRef unreleasedData=0 status=0";
    // Each case is one path of the sign-in, e.g. "one account": the default-user lookup returns 3,
    // fetchAccounts returns 0 and the token is fetched for bob; with "no account" fetchAccounts
    // returns 4 and no releaseData follows; "token fetch fails" tries the default user, then falls
    // back to the account list and fails again for ann; the two library cases make no call at all.
    const Case cases[] = {
        {"default user", 0755, Account("ann", true) + Account("bob", false), true,
         {start, D + "0", T + "ann status=0", released, end}, "Zeid - fetchAccess token for default user"},
        {"one account", 0755, Account("bob", false), true, {start, D + "3", A + "0", T + "bob status=0", released, end},
         "Zeid - fetchAccess token for the one user on the device"},
        {"several accounts", 0755, Account("ann", false) + Account("bob", false), false,
         {start, D + "3", A + "0", released, end}, "Zeid - more than one user account - ask user which one"},
        {"no account", 0755, "", false, {start, D + "3", A + "4", end}, "Failed to fetch accounts on device: 4"},
        {"token fetch fails", 0755, Account("ann", true, false), false,
         {start, D + "0", T + "ann status=6", released, A + "0", T + "ann status=6", released, end},
         "Failed to fetch access token for default user: 6"},
        {"library missing", 0, Account("ann", true), false, {}, "Failed to load ZeidLib library"},
        {"library refused by the trust check", 0757, Account("ann", true), false, {}, "can be written by others"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ec;
        // Each case starts from no library, no device file, call log or core journal, and no
        // program log; the error_code form lets a missing folder pass.
        fs::remove_all(world.Root() + "/common-files", ec);
        fs::remove_all(world.LocalFolder(), ec);
        fs::remove_all(world.LogFolder(), ec);
        // Mode 0 means the library stays absent for this case.
        if (c.libraryMode)
            InstallLibrary(c.libraryMode);
        Device(c.accounts);

        const std::string path = LicensedPackage("licensed.vxq", "com.example.licensed");
        // Logging is enabled so the expected log line is written.
        const CmdResult r = world.Run({"/enable_logging:all", "/install:" + path});
        EXPECT_EQ(r.out, c.signedIn ? Installed(path)
                                    : "Installing extension with file path = " + path +
                                          "\nFailed to install, status = -31!\n");
        // A status of -31 reaches the parent as its low eight bits, 256 - 31 = 225.
        EXPECT_EQ(r.exitCode, c.signedIn ? 0 : 256 - 31);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(SignInCalls(), c.calls);
        EXPECT_NE(Log().find(c.logLine), std::string::npos) << Log();
        // The core library notes acceptance exactly when the sign-in succeeded, so a failed
        // sign-in must not leave credentials it accepts.
        EXPECT_EQ(CoreJournal().find("sign-in credentials accepted") != std::string::npos, c.signedIn);
        // The token reply reaches no file: not the log, the stores or the result message.
        EXPECT_FALSE(AnyFileHolds("access_token"));
    }
}

// With a wrong client secret the log said "Failed to fetch default user. Any accounts on the system?" although
// the default user had been found: it is the secret that the service refused.
TEST_F(CmdSignInTest, AWrongClientSecretIsLoggedAsRefused)
{
    InstallLibrary();
    Device(Account("ann", true));
    // Because Run drops inherited names that are also in the world's settings, this value replaces
    // the fixture's secret, whose digest alone the device file holds, so the service refuses it.
    world.SetEnv("PLUGROVE_ZEID_CLIENT_SECRET", "ffffffff-ffff-ffff-ffff-ffffffffffff");
    const std::string path = LicensedPackage("licensed.vxq", "com.example.licensed");
    const CmdResult r = world.Run({"/install:" + path});
    EXPECT_EQ(r.exitCode, 256 - 31);
    const std::string log = Log();
    EXPECT_NE(log.find("Zeid - the sign-in service refused the client secret (PLUGROVE_ZEID_CLIENT_SECRET): 7"),
              std::string::npos)
        << log;
    // The misleading default-user message must be gone, not just joined by the new one.
    EXPECT_EQ(log.find("Failed to fetch default user"), std::string::npos) << log;
    // The wrong secret must be written nowhere, even though the run failed while using it.
    EXPECT_FALSE(AnyFileHolds("ffffffff-ffff-ffff-ffff-ffffffffffff"));
}

TEST_F(CmdSignInTest, WithoutTheLibraryAnInstallThatNeedsNoSignInProceeds)
{
    // No library and no device file are set up, and the manifest is not licensed.
    const std::string path = world.Root() + "/work/free.vxq";
    MakePackage(path, ManifestJson("com.example.free", "Free", "1.0"), {{"a.txt", "a"}});
    const CmdResult r = world.Run({"/install:" + path});
    EXPECT_EQ(r.out, Installed(path));
    EXPECT_EQ(r.exitCode, 0);
    // The library load is still attempted and its failure logged, yet the install succeeds.
    EXPECT_NE(Log().find("Failed to load ZeidLib library"), std::string::npos);
}

TEST_F(CmdSignInTest, CredentialsGivenOnTheCommandLineMakeNoSignInCall)
{
    InstallLibrary();
    Device(Account("ann", true));
    const std::string path = LicensedPackage("licensed.vxq", "com.example.licensed");
    // All four credentials are given, so the program has nothing to ask the sign-in library for.
    const CmdResult r = world.Run({"/enable_logging:all", "/accessToken:tok-given-7731", "/tokenType:bearer",
                                   "/accountID:ann@example.org", "/zeidProfileData:profile-given-7731",
                                   "/install:" + path});
    EXPECT_EQ(r.out, Installed(path));
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(SignInCalls(), std::vector<std::string>{});
    EXPECT_NE(CoreJournal().find("sign-in credentials accepted"), std::string::npos);
    // With full logging enabled, no line mentions the sign-in library at all.
    EXPECT_EQ(Log().find("Zeid"), std::string::npos) << Log();
    // The given token and profile data must not be copied into the log or any store.
    EXPECT_FALSE(AnyFileHolds("tok-given-7731"));
    EXPECT_FALSE(AnyFileHolds("profile-given-7731"));
}

// The command line skipped the sign-in for a path ending in ".vqr" as written, while the core library took
// "PKG.VQR" as a vqr package too: the library decides for both now.
TEST_F(CmdSignInTest, AnInstallForAllUsersSignsInUnlessThePackageIsAVqrOne)
{
    InstallLibrary();
    Device(Account("ann", true));
    // The only package made in this test; the other paths in the table name files that do not
    // exist, so those runs fail with -5 after the sign-in decision has been taken.
    const std::string upper = LicensedPackage("PKG.VQR", "com.example.upper");
    struct Case
    {
        std::string path;
        bool signsIn;
        int exitCode;
    };
    const Case cases[] = {
        {upper, false, 0}, // licensed, yet a vqr package needs no sign-in
        {world.Root() + "/work/pkg.vqr", false, 256 - 5},
        {world.Root() + "/work/pkg.vxq", true, 256 - 5},
        {"ab", true, 256 - 5},
        {".vqr", true, 256 - 5}, // a file named ".vqr" has no extension: no vqr package
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::error_code ec;
        // The library and device file stay for all cases; only the call log is removed, so each
        // case reads its own calls.
        fs::remove(world.LocalFolder() + "/Korvane/Zeid/Zeid.log", ec);
        const CmdResult r = world.Run({"/install_for_all:" + c.path});
        EXPECT_EQ(r.exitCode, c.exitCode) << r.out;
        EXPECT_EQ(SignInCalls().empty(), !c.signsIn);
    }
}

TEST_F(CmdSignInTest, AcceptedCredentialsAreNotAskedForAgain)
{
    InstallLibrary();
    Device(Account("ann", true));
    const std::string a = LicensedPackage("a.vxq", "com.example.a");
    const std::string b = LicensedPackage("b.vxq", "com.example.b");
    const CmdResult r = world.Run({"/install:" + a, "/install:" + b, "/remove:Licensed com.example.a"});
    EXPECT_EQ(r.out, Installed(a) + Installed(b) + "Removing Licensed com.example.a\nRemoval Successful\n");
    EXPECT_EQ(r.exitCode, 0);
    const std::vector<std::string> calls = SignInCalls();
    // Without this, a count of 0 on an empty log would pass no check on whether the sign-in ran.
    ASSERT_FALSE(calls.empty());
    // Two licensed installs and a removal in one run open the service once, so the second install
    // reuses the accepted credentials.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "createRef service=production"), 1);
}

} // namespace
