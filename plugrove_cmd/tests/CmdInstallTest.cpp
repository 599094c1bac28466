// Installs, removals, enabling, disabling and the result message, driven as a process.
#include "CmdWorld.h"
#include "PackageMaker.h"

#include <Poco/JSON/Object.h>
#include <Poco/JSON/Parser.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Each test gets a fresh CmdWorld with the standard products written, plus a work folder for its
// packages.
class CmdInstallTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        world.WriteStandardProducts();
        work = world.Root() + "/work";
    }

    // Writes a package into the work folder whose manifest names product PGMT14, with extra
    // appended to the manifest JSON. It holds one bin/tool.txt entry unless entries are given, and
    // the package's path is returned.
    std::string Package(const std::string& file, const std::string& id, const std::string& name,
                        const std::string& version, const std::string& extra = "",
                        const std::vector<PackageEntry>& entries = {{"bin/tool.txt", "tool"}})
    {
        const std::string path = work + "/" + file;
        MakePackage(path, ManifestJson(id, name, version, {"PGMT14"}, extra), entries);
        return path;
    }

    // The mailbox line a result should produce: the message type, a tab, then the payload keys in
    // fixed order. The texts are pasted unescaped, so callers pass only texts that need no JSON
    // escaping.
    static std::string Result(int status, const std::string& message, const std::string& operation,
                              const std::string& name, const std::string& version)
    {
        return std::string(kResultType) + "\t{\"ReturnCode\":" + std::to_string(status) + ",\"ReturnMsg\":\"" +
               message + "\",\"Operation\":\"" + operation + "\",\"BundleId\":\"" + name + "\",\"Version\":\"" +
               version + "\"}";
    }

    CmdWorld world;
    std::string work;
};

TEST_F(CmdInstallTest, InstallExtractsThePayloadAndSendsTheResult)
{
    const std::string path = Package("tables.vxq", "com.example.tables", "Table Tools", "1.2.0", "",
                                     {{"bin/tool.txt", "tool"}, {"docs/", ""}, {"docs/readme.txt", "read me"}});
    CmdResult r = world.Run({"/install:" + path});
    // A per-user install prints both the starting line and the success line.
    EXPECT_EQ(r.out, "Installing extension with file path = " + path +
                         "\nInstallation Successful for extension with file path = " + path + "\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exitCode, 0);
    // Per-user installs extract into extensions/<id> under the user store.
    const std::string folder = world.UserStore() + "/extensions/com.example.tables";
    EXPECT_EQ(ReadFile(folder + "/bin/tool.txt"), "tool");
    EXPECT_EQ(ReadFile(folder + "/docs/readme.txt"), "read me");
    // Only the payload lands in the extension folder; the manifest is not extracted.
    EXPECT_FALSE(Exists(folder + "/manifest.json"));
    EXPECT_EQ(world.MailboxLines(),
              std::vector<std::string>{Result(0, "Success", "install", "Table Tools", "1.2.0")});

    // The same version again replaces it and succeeds with status 1.
    r = world.Run({"/install:" + path});
    // Reinstalling the same version yields status 1, which a per-user install passes through as
    // exit code 1.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(world.MailboxLines().back(),
              Result(1, "Success: the same version was installed again", "install", "Table Tools", "1.2.0"));
    // Two installs in one run: the library is initialised once, the exit code is the second's status.
    const std::string other = Package("other.vxq", "com.example.other", "Other", "1.0");
    r = world.Run({"/install:" + other, "/install:missing.vxq"});
    // Exit codes are statuses modulo 256, so -5 from the missing second package becomes 251.
    EXPECT_EQ(r.exitCode, 256 - 5);
    EXPECT_TRUE(Exists(world.UserStore() + "/extensions/com.example.other/bin/tool.txt"));
}

// Bad packages: a clear status, the result message with empty name and version, and the store as it was.
TEST_F(CmdInstallTest, BadPackagesLeaveTheStoreAsItWas)
{
    const std::string good = Package("good.vxq", "com.example.good", "Good", "1.0");
    ASSERT_EQ(world.Run({"/install:" + good}).exitCode, 0);
    // Snapshot of the registry after the good install; every failing install below must leave it
    // byte for byte the same.
    const std::string registry = ReadFile(world.UserStore() + "/registry.json");

    // Each file below breaks one rule, matched to its status in the table: not an archive, no
    // manifest, a bad id, version or JSON, an entry escaping the folder or given as absolute, a
    // link entry, a wrong suffix, an unknown product, a version older than the installed one, and
    // a licensed package without sign-in.
    WriteFile(work + "/text.vxq", "this is no archive");
    MakePackage(work + "/nomanifest.vxq", "", {{"a.txt", "a"}});
    MakePackage(work + "/badid.vxq", ManifestJson("../evil", "Evil", "1.0"), {{"a.txt", "a"}});
    MakePackage(work + "/badversion.vxq", ManifestJson("com.example.v", "V", "1.x"), {{"a.txt", "a"}});
    MakePackage(work + "/brokenjson.vxq", "{\"id\":", {{"a.txt", "a"}});
    MakePackage(work + "/escape.vxq", ManifestJson("com.example.escape", "Escape", "1.0"),
                {{"ok.txt", "ok"}, {"../../../../escaped.txt", "bad"}});
    MakePackage(work + "/absolute.vxq", ManifestJson("com.example.abs", "Abs", "1.0"),
                {{"/tmp/absolute.txt", "bad"}});
    MakePackage(work + "/link.vxq", ManifestJson("com.example.link", "Link", "1.0"),
                {{"ok.txt", "ok"}, {"passwd", "/etc/passwd", true}});
    MakePackage(work + "/noproduct.vxq", ManifestJson("com.example.np", "NP", "1.0", {"NOPE"}), {{"a", "a"}});
    MakePackage(work + "/archive.zip", ManifestJson("com.example.zip", "Zip", "1.0"), {{"a", "a"}});
    // Same id as the installed good package, but 0.9 against 1.0, so it is refused as older.
    MakePackage(work + "/old.vxq", ManifestJson("com.example.good", "Good", "0.9"), {{"a", "a"}});
    MakePackage(work + "/licensed.vxq", ManifestJson("com.example.lic", "Lic", "1.0", {"PGMT14"}, ",\"licensed\":true"),
                {{"a", "a"}});
    struct Case
    {
        std::string file;
        int status;
        std::string message;
    };
    // Statuses run from -5 to -13, then -31; badid, badversion and brokenjson all share -8.
    const Case cases[] = {
        {"missing.vxq", -5, "The package file was not found"},
        {"text.vxq", -6, "The package is damaged"},
        {"nomanifest.vxq", -7, "The package has no manifest"},
        {"badid.vxq", -8, "The package manifest is invalid"},
        {"badversion.vxq", -8, "The package manifest is invalid"},
        {"brokenjson.vxq", -8, "The package manifest is invalid"},
        {"escape.vxq", -9, "A package entry lies outside the extension folder"},
        {"absolute.vxq", -9, "A package entry lies outside the extension folder"},
        {"link.vxq", -10, "The package holds a link"},
        {"archive.zip", -11, "The file is not a vxq or vqr package"},
        {"noproduct.vxq", -12, "No product of the extension is installed"},
        {"old.vxq", -13, "A newer version of the extension is installed"},
        {"licensed.vxq", -31, "Sign-in is required to install this extension"},
    };
    for (const Case& c : cases) {
        const CmdResult r = world.Run({"/install:" + c.file});
        EXPECT_EQ(r.out, "Installing extension with file path = " + c.file + "\nFailed to install, status = " +
                             std::to_string(c.status) + "!\n")
            << c.file;
        // The exit code is the status plus 256, so -9 gives 247.
        EXPECT_EQ(r.exitCode, 256 + c.status) << c.file;
        // A failed install sends its result with empty name and version.
        EXPECT_EQ(world.MailboxLines().back(), Result(c.status, c.message, "install", "", "")) << c.file;
    }
    EXPECT_EQ(ReadFile(world.UserStore() + "/registry.json"), registry);
    EXPECT_EQ(ReadFile(world.UserStore() + "/extensions/com.example.good/bin/tool.txt"), "tool");
    std::vector<std::string> left;
    // Only the good extension's folder may remain. escape.vxq and link.vxq also hold a valid
    // ok.txt, whose extraction must not be left behind.
    for (const auto& e : fs::directory_iterator(world.UserStore() + "/extensions"))
        left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"com.example.good"});
    // The ../ entry and the absolute entry must not have been written outside the store.
    EXPECT_FALSE(Exists(world.Root() + "/escaped.txt"));
    EXPECT_FALSE(Exists("/tmp/absolute.txt"));
}

// A package the user may not read, or one inside a folder the user may not enter, was reported as not found.
TEST_F(CmdInstallTest, APackageTheUserCannotReadIsToldApartFromAMissingOne)
{
    // Root reads every file: as root the runs are made as another user, who does not own the shelf.
    const bool root = ::geteuid() == 0;
    const std::string shelf = world.Root() + "/shelf";
    MakePackage(shelf + "/open.vxq", ManifestJson("com.example.open", "Open", "1.0"), {{"a", "a"}});
    MakePackage(shelf + "/closed.vxq", ManifestJson("com.example.closed", "Closed", "1.0"), {{"a", "a"}});
    MakePackage(shelf + "/locked/inside.vxq", ManifestJson("com.example.inside", "Inside", "1.0"), {{"a", "a"}});
    // Mode 0 makes closed.vxq unreadable to anyone but root.
    ASSERT_EQ(::chmod((shelf + "/closed.vxq").c_str(), 0), 0);
    // As root, the folder stays open to its owner while 0700 shuts out the other user the runs
    // switch to; otherwise mode 0 shuts out the test's own user.
    ASSERT_EQ(::chmod((shelf + "/locked").c_str(), root ? 0700 : 0), 0);
    if (root) {
        // The mailbox is created first and handed to uid and gid 65534, so it already exists with
        // that owner when the runs stop running as root.
        WriteFile(world.MailboxFile(), "");
        ASSERT_EQ(::chown(world.MailboxFile().c_str(), 65534, 65534), 0);
        ASSERT_TRUE(world.UseAnotherUser());
    }
    struct Case
    {
        std::string command;
        std::string file;
        int status;
        std::string message;
    };
    const std::string unreadable = "The package file cannot be read by this user";
    // A missing file inside a folder that cannot be entered gives -36, not -5, since its absence
    // cannot be seen. For-all installs send no message, so their text is left empty.
    const Case cases[] = {
        {"/install:", "open.vxq", 0, "Success"},
        {"/install:", "missing.vxq", -5, "The package file was not found"},
        {"/install:", "locked/missing.vxq", -36, unreadable},
        {"/install:", "closed.vxq", -36, unreadable},
        {"/install:", "locked/inside.vxq", -36, unreadable},
        {"/install_for_all:", "closed.vxq", -36, ""},
        {"/install_for_all:", "locked/inside.vxq", -36, ""},
    };
    for (const Case& c : cases) {
        const std::string path = shelf + "/" + c.file;
        const CmdResult r = world.Run({c.command + path});
        // The modulo turns status 0 into exit code 0 instead of 256.
        EXPECT_EQ(r.exitCode, (256 + c.status) % 256) << c.command << c.file << "\n" << r.out << r.err;
        // Output and mailbox are checked only for failing per-user installs.
        if (c.command != "/install:" || c.status == 0)
            continue;
        EXPECT_EQ(r.out, "Installing extension with file path = " + path + "\nFailed to install, status = " +
                             std::to_string(c.status) + "!\n");
        EXPECT_EQ(world.MailboxLines().back(), Result(c.status, c.message, "install", "", "")) << c.file;
    }
    // Returns to the test's own user and makes the locked folder enterable again.
    world.UseOwnUser();
    ::chmod((shelf + "/locked").c_str(), 0755);
}

TEST_F(CmdInstallTest, CredentialsFromTheCommandLineAllowLicensedPackages)
{
    Package("licensed.vxq", "com.example.lic", "Lic", "1.0", ",\"licensed\":true");
    Package("licensed.vqr", "com.example.licr", "LicR", "1.0", ",\"licensed\":true");
    // Three of the four credentials are not passed on.
    CmdResult r = world.Run({"/accessToken:tok", "/tokenType:bearer", "/accountID:me", "/install:licensed.vxq"});
    // Without /zeidProfileData the licensed install still ends with -31, which is exit code 225.
    EXPECT_EQ(r.exitCode, 256 - 31);
    r = world.Run({"/accessToken:tok", "/tokenType:bearer", "/accountID:me", "/zeidProfileData:p",
                   "/install:licensed.vxq"});
    // With all four options the licensed package installs.
    EXPECT_EQ(r.exitCode, 0) << r.out;
    // Accepted credentials leave the status to the install that follows them.
    const CmdResult without = world.Run({"/install:missing.vxq"});
    // Baseline exit code of a failing install run without credentials.
    ASSERT_NE(without.exitCode, 0) << without.out;
    for (const char* install : {"/install:missing.vxq", "/install_for_all:missing.vxq"}) {
        r = world.Run({"/accessToken:tok", "/tokenType:bearer", "/accountID:me", "/zeidProfileData:p", install});
        // The per-user case is compared with the baseline and the for-all case with a fresh run
        // without credentials, so the credentials must change no status.
        EXPECT_EQ(r.exitCode, install == std::string("/install:missing.vxq") ? without.exitCode
                                                                             : world.Run({install}).exitCode)
            << install;
    }
    // A "vqr" package needs no sign-in.
    r = world.Run({"/install:licensed.vqr"});
    EXPECT_EQ(r.exitCode, 0) << r.out;
    // The access token must never reach the command line's log.
    EXPECT_EQ(ReadFile(world.LogFolder() + "/PGCL.log").find("tok"), std::string::npos);
}

TEST_F(CmdInstallTest, ResultMessageIsValidJsonWhateverTheName)
{
    // A quote, a backslash and a fragment that would add an Injected key if pasted unescaped.
    const std::string name = "Quote\" \\Back\",\"Injected\":\"x";
    Package("odd.vxq", "com.example.odd", name, "2.0");
    ASSERT_EQ(world.Run({"/install:odd.vxq"}).exitCode, 0);
    // The world is fresh for each test, so the first mailbox line is this install's.
    const std::string line = world.MailboxLines().at(0);
    ASSERT_EQ(line.substr(0, line.find('\t')), kResultType);
    Poco::JSON::Parser parser;
    Poco::JSON::Object::Ptr payload =
        parser.parse(line.substr(line.find('\t') + 1)).extract<Poco::JSON::Object::Ptr>();
    EXPECT_EQ(payload->getValue<std::string>("BundleId"), name);
    EXPECT_EQ(payload->getValue<std::string>("Version"), "2.0");
    EXPECT_FALSE(payload->has("Injected"));
    // Exactly the five keys the notifier writes.
    EXPECT_EQ(payload->size(), 5u);
}

TEST_F(CmdInstallTest, ResultMessagesCanBeSwitchedOffOrBeUnconfigured)
{
    Package("a.vxq", "com.example.a", "A", "1.0");
    // With TRUE no result is sent for either command, and the mailbox file is never created.
    EXPECT_EQ(world.Run({"/disableSendResult:TRUE", "/install:a.vxq", "/remove:A"}).exitCode, 0);
    EXPECT_FALSE(Exists(world.MailboxFile()));
    // The value yes does not switch results off: this install's result is the one line in the
    // mailbox.
    EXPECT_EQ(world.Run({"/disableSendResult:yes", "/install:a.vxq"}).exitCode, 0);
    EXPECT_EQ(world.MailboxLines().size(), 1u);
    // With no mailbox configured, the removal still succeeds and prints as usual, adding no line.
    world.SetMailboxConfigured(false);
    const CmdResult r = world.Run({"/remove:A"});
    EXPECT_EQ(r.out, "Removing A\nRemoval Successful\n");
    EXPECT_EQ(world.MailboxLines().size(), 1u);
}

TEST_F(CmdInstallTest, InstallForAllUsers)
{
    const std::string path = Package("shared.vxq", "com.example.shared", "Shared", "3.1");
    Package("personal.vxq", "com.example.personal", "Personal", "1.0", ",\"allUsers\":false");
    CmdResult r = world.Run({"/install_for_all:" + path});
    // A for-all install prints only its starting line, even on success.
    EXPECT_EQ(r.out, "Installing extension with file path = " + path + "\n");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(ReadFile(world.CommonStore() + "/extensions/com.example.shared/bin/tool.txt"), "tool");
    // Installing the same version again gives a positive status, which the command turns into 0.
    r = world.Run({"/install_for_all:" + path});
    EXPECT_EQ(r.exitCode, 0);
    // personal.vxq forbids all users through allUsers false and is refused with -424.
    r = world.Run({"/install_for_all:personal.vxq"});
    EXPECT_EQ(r.out, "Installing extension with file path = personal.vxq\n"
                     "Failed to install the extension for all users on the machine, status = -424!\n");
    // -424 wraps to exit code 88, since 424 % 256 is 168 and 256 - 168 is 88.
    EXPECT_EQ(r.exitCode, 256 - 424 % 256);
    // For-all installs send no result message.
    EXPECT_FALSE(Exists(world.MailboxFile()));

    // Per-user removal refuses an extension installed for all users; removal for all users takes it away.
    r = world.Run({"/remove:Shared"});
    EXPECT_EQ(r.out, "Removing Shared\nFailed to remove Shared, status = -27\n");
    // The refused per-user removal still reports the installed name and version as an uninstall.
    EXPECT_EQ(world.MailboxLines().back(),
              Result(-27, "The extension is installed for all users", "uninstall", "Shared", "3.1"));
    // The second removal in the same run finds nothing and gives -14, which sets exit code 242.
    r = world.Run({"/remove_for_all:Shared", "/remove_for_all:Shared"});
    EXPECT_EQ(r.out, "Removing Shared\nRemoval Successful\nRemoving Shared\n"
                     "Failed to remove the extension for all users in this machine, status = -14\n");
    EXPECT_EQ(r.exitCode, 256 - 14);
    EXPECT_FALSE(Exists(world.CommonStore() + "/extensions/com.example.shared"));
    // Only the -27 line is present, because removals for all users send no message.
    EXPECT_EQ(world.MailboxLines().size(), 1u);
}

TEST_F(CmdInstallTest, InstallFromFolder)
{
    const std::string folder = work + "/packages";
    // The upper-case suffix is still taken as a package. allUsers false sends A to the user store,
    // b.vqr goes to the common store, and c.txt is skipped.
    MakePackage(folder + "/A.VXQ", ManifestJson("com.example.a", "A", "1.0", {"PGMT14"}, ",\"allUsers\":false"),
                {{"a.txt", "a"}});
    MakePackage(folder + "/b.vqr", ManifestJson("com.example.b", "B", "1.0"), {{"b.txt", "b"}});
    WriteFile(folder + "/c.txt", "not a package");
    CmdResult r = world.Run({"/install_for_all_from_dir:" + folder});
    EXPECT_EQ(r.out, "Installing extension with file path = " + folder + "/A.VXQ\n"
                     "Installation Successful for extension with file path = " + folder + "/A.VXQ\n"
                     "Installing extension with file path = " + folder + "/b.vqr\n");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(Exists(world.UserStore() + "/extensions/com.example.a/a.txt"));
    EXPECT_TRUE(Exists(world.CommonStore() + "/extensions/com.example.b/b.txt"));
    // Only A's per-user install sends a result.
    EXPECT_EQ(world.MailboxLines(), std::vector<std::string>{Result(0, "Success", "install", "A", "1.0")});

    // A failing package does not stop the walk; the status is the last package's.
    WriteFile(folder + "/a0.vqr", "damaged");
    r = world.Run({"/install_for_all_from_dir:" + folder});
    EXPECT_NE(r.out.find("Failed to install the extension for all users on the machine, status = -6!"),
              std::string::npos);
    EXPECT_EQ(r.exitCode, 0);
}

// A folder install that found nothing to install printed its status, but its reason reached no journal.
TEST_F(CmdInstallTest, AFolderInstallThatFindsNothingSaysWhyInTheJournal)
{
    // Root reads every folder: as root the runs are made as another user, who may not read root's folder.
    if (::geteuid() == 0) {
        ASSERT_TRUE(world.UseAnotherUser());
    }
    fs::create_directories(work + "/empty");
    WriteFile(work + "/c.txt", "not a folder");
    const std::string closed = work + "/closed";
    fs::create_directories(closed);
    // As root, 0700 shuts out the other user; otherwise mode 0 shuts out the test's own user.
    ASSERT_EQ(::chmod(closed.c_str(), ::geteuid() == 0 ? 0700 : 0), 0);
    struct Case
    {
        std::string argument;
        int status;
        std::string line; ///< what the journal says
    };
    const std::string prefix = " WARN install for all users from folder";
    // One status per reason: -185 for no argument, -186 for no package, -187 for a missing path or
    // a plain file, and -188 for an unreadable folder.
    const Case cases[] = {
        {"", -185, prefix + ": no folder was given"},
        {work + "/empty", -186, prefix + " " + work + "/empty: the folder holds no .vxq or .vqr package"},
        {work + "/none", -187, prefix + " " + work + "/none: the folder does not exist or is not a folder"},
        {work + "/c.txt", -187, prefix + " " + work + "/c.txt: the folder does not exist or is not a folder"},
        {closed, -188, prefix + " " + closed + ": the folder cannot be read by this user"},
    };
    // The core library's journal under the world's local folder, where each reason is written as a
    // WARN line.
    const std::string journal = world.LocalFolder() + "/Korvane/Plugrove Nb/PlugroveCoreLib.log";
    for (const Case& c : cases) {
        const CmdResult r = world.Run({"/install_for_all_from_dir:" + c.argument});
        // No package was reached, so no starting line precedes the failure.
        EXPECT_EQ(r.out, "Failed to install, status = " + std::to_string(c.status) + "!\n") << c.argument;
        EXPECT_EQ(r.exitCode, 256 + c.status) << c.argument;
        // The trailing newline makes the reason the end of its journal line.
        EXPECT_NE(ReadFile(journal).find(c.line + "\n"), std::string::npos) << c.line << "\n" << ReadFile(journal);
    }
    world.UseOwnUser();
    ::chmod(closed.c_str(), 0755);
}

TEST_F(CmdInstallTest, RemoveDeletesThePayloadAndSendsTheResult)
{
    Package("a.vxq", "com.example.a", "A", "1.4");
    ASSERT_EQ(world.Run({"/install:a.vxq"}).exitCode, 0);
    // Removal is by the name in the manifest, not by the id.
    CmdResult r = world.Run({"/remove:A"});
    EXPECT_EQ(r.out, "Removing A\nRemoval Successful\n");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_FALSE(Exists(world.UserStore() + "/extensions/com.example.a"));
    EXPECT_EQ(world.MailboxLines().back(), Result(0, "Success", "uninstall", "A", "1.4"));

    // Removing again gives -14 and sends no result, leaving two mailbox lines: the install's and
    // the first removal's.
    r = world.Run({"/remove:A"});
    EXPECT_EQ(r.out, "Removing A\nFailed to get extension handle by extension name, status = -14!\n");
    EXPECT_EQ(r.exitCode, 256 - 14);
    EXPECT_EQ(world.MailboxLines().size(), 2u);
}

TEST_F(CmdInstallTest, EnableAndDisable)
{
    Package("a.vxq", "com.example.a", "A", "1.0");
    ASSERT_EQ(world.Run({"/install:a.vxq"}).exitCode, 0);
    // Disabling and listing in one run: the XML listing shows the new Disabled status with name,
    // id, version and store.
    CmdResult r = world.Run({"/disable:A", "/list_as_xml:Pagemont (ver 14.0)"});
    EXPECT_EQ(r.out, "<extensions>\n<extension status=\"Disabled\" name=\"A\" id=\"com.example.a\" version=\"1.0\" "
                     "StoreName=\"Test Store\" />\n</extensions>\n");
    r = world.Run({"/enable:A", "/list_as_xml:Pagemont (ver 14.0)"});
    EXPECT_NE(r.out.find("status=\"Enabled\""), std::string::npos);
    // An unknown name gives -14 for enabling and disabling alike.
    r = world.Run({"/enable:B"});
    EXPECT_EQ(r.out, "Failed to get extension handle by extension name, status = -14!\n");
    r = world.Run({"/disable:B"});
    EXPECT_EQ(r.out, "Failed to get extension handle by extension name, status = -14!\n");
    EXPECT_EQ(r.exitCode, 256 - 14);
}

TEST_F(CmdInstallTest, ADamagedRegistryIsReportedAndKept)
{
    // A registry that is not valid JSON makes the install fail with -18; the file is left
    // untouched and nothing is extracted.
    WriteFile(world.UserStore() + "/registry.json", "{broken");
    Package("a.vxq", "com.example.a", "A", "1.0");
    const CmdResult r = world.Run({"/install:a.vxq"});
    EXPECT_EQ(r.out, "Installing extension with file path = a.vxq\nFailed to install, status = -18!\n");
    EXPECT_EQ(ReadFile(world.UserStore() + "/registry.json"), "{broken");
    EXPECT_FALSE(Exists(world.UserStore() + "/extensions/com.example.a"));
}

} // namespace
