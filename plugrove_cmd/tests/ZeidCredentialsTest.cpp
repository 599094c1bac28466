/*
 * Tests the credential fetch against the library, which SetUp copies into a temporary common-files
 * folder. Each case writes the library's data file Zeid.xml and removes its log Zeid.log; the
 * fetch then runs, and the log is read back as the exact list of calls made. The table-driven test
 * compares the resulting email and token, the call sequence, and checks that neither client secret
 * shows up in the log. Other tests cover a missing library, the reply parser, user-id extraction
 * and how the secret settings fall back to a placeholder.
 */
#include "SignInTestSupport.h"
#include "ZeidClientSettings.h"
#include "ZeidConnect.h"
#include "ZeidCredentials.h"
#include "ZeidLoader.h"

#include <cstdio>
#include <vector>

namespace {

using namespace signintest;

// Fixed secrets that SetUp puts in the environment. Client writes only their SHA-256 into the data
// file, and each case checks that neither raw value appears in the log.
const char* const kStageSecret = "11111111-2222-3333-4444-555555555555";
const char* const kProductionSecret = "99999999-8888-7777-6666-555555555555";

std::string Account(const std::string& id, bool isDefault, bool signedIn = true)
{
    return "<Account userId=\"" + id + "\" email=\"" + id + "@example.org\" name=\"" + id + "\" default=\"" +
           (isDefault ? "true" : "false") + "\" signedIn=\"" + (signedIn ? "true" : "false") + "\"/>";
}

std::string Client(const std::string& service, const std::string& secret)
{
    // The client id here must match the client=IvaoQyx6 in the expected log lines, and
    // secretSha256 is compared with the hash of the secret in the environment.
    return "<Client id=\"IvaoQyx6\" service=\"" + service + "\" secretSha256=\"" + Sha256Hex(secret) +
           "\" scopes=\"openid,nimbrel,zir.Marketra_USER,other\"/>";
}

class ZeidCredentialsTest : public TempFolderTest
{
protected:
    void SetUp() override
    {
        // The base SetUp must run first, because it sets PLATFORM_COMMON_FILES and
        // PLATFORM_LOCAL_APPDATA, and the folders below are built from those.
        TempFolderTest::SetUp();
        // This is the same path ZeidLoader::libraryPath() builds from the common-files folder, so
        // the loader in the test finds the copied library.
        const std::string libFolder = CommonFiles() + "/Korvane/Korvane Desktop Common/Zeid";
        MakeFolders(libFolder);
        // Mode 0755 keeps the copy writable only by its owner, so the loader's trust check accepts
        // it.
        CopyFile(ZEID_LIB_FILE, libFolder + "/ZeidLib.so", 0755);
        MakeFolders(DataFolder());
        fStage = std::make_unique<testkit::ScopedEnv>("PLUGROVE_ZEID_STAGE_CLIENT_SECRET", kStageSecret);
        fProduction = std::make_unique<testkit::ScopedEnv>("PLUGROVE_ZEID_CLIENT_SECRET", kProductionSecret);
    }

    void TearDown() override
    {
        // The secret variables are dropped before the base TearDown ends the folder variables.
        fStage.reset();
        fProduction.reset();
        TempFolderTest::TearDown();
    }

    std::string DataFolder() const { return LocalAppData() + "/Korvane/Zeid"; }

    /// Writes the library's data file and forgets its earlier calls.
    void Device(const std::string& content)
    {
        WriteFile(DataFolder() + "/Zeid.xml", "<Zeid>" + content + "</Zeid>");
        // Removing the log means Calls() lists only the calls made after this point. A missing log
        // reads as an empty file, so Calls() then returns no lines.
        std::remove((DataFolder() + "/Zeid.log").c_str());
    }

    std::vector<std::string> Calls() const { return Lines(ReadFile(DataFolder() + "/Zeid.log")); }

private:
    std::unique_ptr<testkit::ScopedEnv> fStage;
    std::unique_ptr<testkit::ScopedEnv> fProduction;
};

TEST_F(ZeidCredentialsTest, SignsInAsTheUserOfTheDeviceAndReleasesWhatTheLibraryReturns)
{
    struct Case
    {
        const char* what;
        std::string device;
        bool production;
        std::string email; ///< empty when no token is expected
        std::vector<std::string> calls;
    };
    const std::string stage = Client("stage", kStageSecret);
    // Prefixes of the log lines. Each case appends a status or user, so a whole call sequence can
    // be compared as a vector of exact lines.
    const std::string D = "fetchDefaultUserInfoForClientId client=IvaoQyx6 status=";
    const std::string A = "fetchAccounts client=IvaoQyx6 status=";
    const std::string T = "fetchAccessToken client=IvaoQyx6 user=";
    const std::string released = "releaseData status=0";
    const std::string end = "releaseRef unreleasedData=0 status=0";
    // As the expected logs show: status 0 from the default-user call leads straight to a token
    // fetch for that user, and status 3 leads to fetchAccounts. A token is fetched after
    // fetchAccounts only when the device holds a single account. A failed token fetch (status 6 or
    // 7) falls back to fetchAccounts. releaseRef is the last call in every case. Fetch returns 0
    // even when no token is found.
    const Case cases[] = {
        {"default user", stage + Account("ann", true) + Account("bob", false), false, "ann@example.org",
         {"createRef service=stage", D + "0", T + "ann status=0", released, end}},
        {"one account, no default", stage + Account("bob", false), false, "bob@example.org",
         {"createRef service=stage", D + "3", A + "0", T + "bob status=0", released, end}},
        {"several accounts, no default", stage + Account("ann", false) + Account("bob", false), false, "",
         {"createRef service=stage", D + "3", A + "0", released, end}},
        {"no accounts", stage, false, "", {"createRef service=stage", D + "3", A + "4", end}},
        {"default user signed out, another account", stage + Account("ann", true, false) + Account("bob", false),
         false, "", {"createRef service=stage", D + "0", T + "ann status=6", released, A + "0", released, end}},
        {"client secret not registered", Client("stage", "other-secret") + Account("ann", true), false, "",
         {"createRef service=stage", D + "0", T + "ann status=7", released, A + "0", T + "ann status=7", released,
          end}},
        {"production service and its secret", Client("production", kProductionSecret) + Account("ann", true), true,
         "ann@example.org", {"createRef service=production", D + "0", T + "ann status=0", released, end}},
        {"no client for the production service", stage + Account("ann", true), true, "",
         {"createRef service=production", D + "7", A + "7", end}},
    };
    // The library is loaded once and shared by all cases; ASSERT stops the test if it cannot load,
    // and prints the loader's reason.
    const ZeidLoader loader(ZeidLoader::libraryPath());
    ASSERT_TRUE(loader.isLoaded()) << loader.failure();
    for (const Case& c : cases) {
        Device(c.device);
        // Cleared before each case so that nothing from the previous case's fetch carries over
        // through it.
        ZeidTokenText().clear();
        ZeidCredentials credentials;
        credentials.setProduction(c.production);
        EXPECT_EQ(credentials.fetch(loader), 0) << c.what;
        EXPECT_EQ(credentials.email(), c.email) << c.what;
        if (c.email.empty()) {
            EXPECT_EQ(credentials.accessToken(), "") << c.what;
            EXPECT_EQ(credentials.tokenText(), "") << c.what;
        } else {
            // A token that was found is expected to be exactly 64 characters long, and to appear
            // inside the full reply text.
            EXPECT_EQ(credentials.accessToken().size(), 64u) << c.what;
            EXPECT_EQ(credentials.tokenType(), "bearer") << c.what;
            EXPECT_NE(credentials.tokenText().find(credentials.accessToken()), std::string::npos) << c.what;
        }
        const std::vector<std::string> calls = Calls();
        EXPECT_EQ(calls, c.calls) << c.what;
        const std::string journal = ReadFile(DataFolder() + "/Zeid.log");
        // The log must never hold a raw secret, whichever service the case used.
        EXPECT_EQ(journal.find(kStageSecret), std::string::npos) << c.what;
        EXPECT_EQ(journal.find(kProductionSecret), std::string::npos) << c.what;
    }
}

TEST_F(ZeidCredentialsTest, MissingLibraryGivesMinus606AndKeepsTheCredentials)
{
    ZeidCredentials credentials;
    // A token is seeded first, so the check below can show that a failed fetch leaves it
    // untouched.
    credentials.applyReply("{\"access_token\":\"kept\"}");
    const ZeidLoader missing(Root() + "/nowhere/ZeidLib.so");
    // The path under the root does not exist, so loading fails and fetch returns -606 without
    // calling the library.
    EXPECT_EQ(credentials.fetch(missing), -606);
    EXPECT_EQ(credentials.accessToken(), "kept");
}

TEST(ZeidCredentials, ApplyReplyTakesTheThreeQuotedKeys)
{
    struct Case
    {
        const char* reply;
        const char* accessToken;
        const char* tokenType;
        const char* email;
    };
    const Case cases[] = {
        {"{\"access_token\":\"t1\",\"token_type\":\"bearer\",\"expires_in\":60,\"email\":\"a@b.c\"}", "t1", "bearer",
         "a@b.c"},
        {"{\"email\":\"a@b.c\",\"access_token\":\"t1\"}", "t1", "old", "a@b.c"},
        {"{\"email\": \"a@b.c\"}", "old", "old", " a@b.c"},
        {"{\"access_token\":\"a:b\"}", "old", "old", "old"},
        {"{\"email\":\"a,b\"}", "old", "old", "a"},
        {"[{\"token_type\":\"mac\"}]", "old", "mac", "old"},
        {"{\"email\" :\"x\",email:\"y\"}", "old", "old", "old"},
        {"", "old", "old", "old"},
    };
    for (const Case& c : cases) {
        ZeidCredentials credentials;
        credentials.applyReply("{\"access_token\":\"old\",\"token_type\":\"old\",\"email\":\"old\"}");
        credentials.applyReply(c.reply);
        EXPECT_EQ(credentials.accessToken(), c.accessToken) << c.reply;
        EXPECT_EQ(credentials.tokenType(), c.tokenType) << c.reply;
        EXPECT_EQ(credentials.email(), c.email) << c.reply;
        // tokenText always becomes the whole reply, even when the reply is empty or nothing in it
        // was taken.
        EXPECT_EQ(credentials.tokenText(), c.reply);
    }
}

TEST(ZeidConnect, ParseUserIdTakesTheFirstTagPair)
{
    // The id is the text between the first <UserID> and the next </UserID>. A closing tag before
    // the opening one, or no closing tag at all, gives an empty id.
    const std::pair<const char*, const char*> cases[] = {
        {"<UserData><UserID>u1</UserID></UserData>", "u1"},
        {"<UserID>a</UserID><UserID>b</UserID>", "a"},
        {"<UserID></UserID>", ""},
        {"</UserID><UserID>x", ""},
        {"<UserID>open", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZeidConnect::parseUserId(c.first), c.second) << c.first;
}

TEST(ZeidClientSettings, SecretsAreSettingsWithAPlaceholderDefault)
{
    {
        // With nullptr for both variables, production (true) and stage (false) each get
        // kPlaceholderSecret.
        testkit::ScopedEnv production("PLUGROVE_ZEID_CLIENT_SECRET", nullptr);
        testkit::ScopedEnv stage("PLUGROVE_ZEID_STAGE_CLIENT_SECRET", nullptr);
        EXPECT_EQ(ZeidClientSettings::clientSecret(true), ZeidClientSettings::kPlaceholderSecret);
        EXPECT_EQ(ZeidClientSettings::clientSecret(false), ZeidClientSettings::kPlaceholderSecret);
    }
    // The inner block has already ended, so these are the only settings in force: true reads the
    // production variable and false reads the stage one.
    testkit::ScopedEnv production("PLUGROVE_ZEID_CLIENT_SECRET", "p");
    testkit::ScopedEnv stage("PLUGROVE_ZEID_STAGE_CLIENT_SECRET", "s");
    EXPECT_EQ(ZeidClientSettings::clientSecret(true), "p");
    EXPECT_EQ(ZeidClientSettings::clientSecret(false), "s");
}

} // namespace
