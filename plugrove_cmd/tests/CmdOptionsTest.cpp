// The program's options, usage text, init failures and log folder, driven as a process.
#include "CmdWorld.h"
#include "PackageMaker.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string UsageText()
{
    struct Block
    {
        std::string usage, description, parameters;
    };
    const Block blocks[] = {
        {"PlugroveCmd /help", "Display help information", "\t/help       \t\n"},
        {"PlugroveCmd [/locale <locale>] /install <extension-file-path>", "Install the extension",
         "\t/locale       \tthe locale for Plugrove\n\t/install       \tthe vxq file path\n"},
        {"PlugroveCmd [/locale <locale>] /install_for_all <extension-file-path>",
         "Install the per user extension for all users in the machine",
         "\t/locale               \tthe locale for Plugrove\n\t/install_for_all       \tthe vxq file path\n"},
        {"PlugroveCmd /remove <extension-name>", "Remove the extension", "\t/remove       \tthe extension name \n"},
        {"PlugroveCmd /remove_for_all <extension-name>", "Remove the extension for all user in the machine",
         "\t/remove_for_all       \tthe extension name \n"},
        {"PlugroveCmd /enable <extension-name>", "Enable the extension", "\t/enable       \tthe extension name \n"},
        {"PlugroveCmd /disable <extension name>", "Disable the extension",
         "\t/disable       \tthe extension name\n"},
        {"PlugroveCmd /list <all || product display name>",
         "List all extensions or list extensions for a specified product",
         "\t/list       \t'all' or the product display name\n"},
        {"PlugroveCmd /list_update <all || product display name>", "List which extension(s) need update",
         "\t/list_update\t'all' or the product display name\n"},
        {"PlugroveCmd /list_update_extension <extension name>", "List the update of an extension",
         "\t/list_update_extension\tthe extension name\n"},
        {"PlugroveCmd /update <extension-name>", "Update the extension", "\t/update       \tthe extension name\n"},
        {"PlugroveCmd /launch <locale>", "Launch Plugrove Nb", "\t/launch       \tthe locale for Plugrove\n"},
        {"PlugroveCmd /disableSendResult <true | false>", "disable send result",
         "\t/disableSendResult       \ttrue or false\n"},
        {"PlugroveCmd /enable_logging <all | info | warning>", "enable logging with specified logging level",
         "\t/enable_logging       \tall or info or warning\n"},
    };
    std::string text = "Plugrove Command Line Tool\n\n\n";
    bool first = true;
    for (const Block& b : blocks) {
        if (!first)
            text += "\n\n";
        first = false;
        text += "usage:\n\t" + b.usage + "\ndescription: " + b.description + "\n" + b.parameters;
    }
    return text;
}

class CmdOptionsTest : public ::testing::Test
{
protected:
    void SetUp() override { world.WriteStandardProducts(); }
    CmdWorld world;
};

TEST_F(CmdOptionsTest, NoArgumentsPrintsTheUsageText)
{
    const CmdResult r = world.Run({});
    EXPECT_EQ(r.out, UsageText());
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exitCode, 0);
}

TEST_F(CmdOptionsTest, HelpThenInstallRunsBothInOrder)
{
    const CmdResult r = world.Run({"/help", "/install:missing.vxq"});
    EXPECT_EQ(r.out, UsageText() + "Installing extension with file path = missing.vxq\n"
                                   "Failed to install, status = -5!\n");
    EXPECT_EQ(r.exitCode, 256 - 5);
}

// Option errors: the frame's text on standard error, parsing stops, the exit code is the last status so far.
TEST_F(CmdOptionsTest, OptionErrorsStopParsing)
{
    struct Case
    {
        std::vector<std::string> args;
        std::string out, err;
        int exitCode;
    };
    const Case cases[] = {
        {{"/install"}, "", "Missing option argument: install requires <extension file path>\n", 0},
        {{"/l:x"}, "", "Ambiguous option specified: l:x\n", 0},
        {{"/bogus:1", "/list:Others"}, "", "Unknown option specified: bogus:1\n", 0},
        {{"/help:x"}, "", "Unexpected option argument: help:x\n", 0},
        {{"/skip_encrypted=yes"}, "", "Unexpected option argument: skip_encrypted=yes\n", 0},
        {{"/"}, "", "Empty option specified\n", 0},
        {{"/accessToken:a", "/accessToken:b"}, "", "Option must not be given more than once: accessToken\n", 0},
        {{"/remove:nothing", "/list_as_xml:all", "/list_as_xml:all", "/list:Others"},
         "Removing nothing\nFailed to get extension handle by extension name, status = -14!\n",
         "Option must not be given more than once: list_as_xml\n", 0},
        {{"/remove:nothing", "/bogus"},
         "Removing nothing\nFailed to get extension handle by extension name, status = -14!\n",
         "Unknown option specified: bogus\n", 256 - 14},
    };
    for (const Case& c : cases) {
        const CmdResult r = world.Run(c.args);
        EXPECT_EQ(r.out, c.out) << c.args[0];
        EXPECT_EQ(r.err, c.err) << c.args[0];
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args[0];
    }
}

TEST_F(CmdOptionsTest, NamesMatchWithoutCaseAndByUniqueLeadingPart)
{
    CmdResult r = world.Run({"/INSTALL:none.vxq"});
    EXPECT_EQ(r.out, "Installing extension with file path = none.vxq\nFailed to install, status = -5!\n");
    r = world.Run({"/install_for_all_f:nofolder"});
    EXPECT_EQ(r.out, "Failed to install, status = -187!\n");
    EXPECT_EQ(r.exitCode, 256 - 187);
    // "list" matches one option fully and wins over "list_update" and the others.
    r = world.Run({"/list:Others"});
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.substr(0, 30), "0 extension installed for Othe");
}

TEST_F(CmdOptionsTest, AnArgumentlessOptionTakesTheNextWordWhateverItIs)
{
    const CmdResult r = world.Run({"/remove", "/list", "stray", "/remove=/x"});
    EXPECT_EQ(r.out, "Removing /list\nFailed to get extension handle by extension name, status = -14!\n"
                     "Removing /x\nFailed to get extension handle by extension name, status = -14!\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exitCode, 256 - 14);
}

TEST_F(CmdOptionsTest, InitFailuresArePrintedOnceAndReturnedByLaterCommands)
{
    struct Case
    {
        std::vector<std::string> args;
        std::string out;
        int exitCode;
    };
    const Case cases[] = {
        {{"/source_version:1.0", "/list:all", "/remove:x"},
         "Error: source_name and source_version should be provided together.\n"
         "Plugrove init failed, status = -1!\n",
         255},
        {{"/source_name:Caller", "/install:a.vxq"},
         "Error: source_name and source_version should be provided together.\n"
         "Plugrove init failed, status = -1!\n",
         255},
        {{"/locale:german", "/list:all", "/enable:x"}, "Plugrove init failed, status = -21!\n", 256 - 21},
    };
    for (const Case& c : cases) {
        const CmdResult r = world.Run(c.args);
        EXPECT_EQ(r.out, c.out) << c.args[0];
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args[0];
    }

    WriteFile(world.ProductsFile(), "{\"products\": [ {\"name\": \"X\"");
    const CmdResult r = world.Run({"/list:all", "/list_as_xml:all"});
    EXPECT_EQ(r.out, "Plugrove init failed, status = -20!\n");
    EXPECT_EQ(r.exitCode, 256 - 20);
}

// An init refused for an invalid locale or for product data wrote no line in the journal, and a Products.json
// this user may not read was told as damaged.
TEST_F(CmdOptionsTest, ARefusedInitSaysWhyInTheJournal)
{
    const std::string journal = world.LocalFolder() + "/Korvane/Plugrove Nb/PlugroveCoreLib.log";
    const std::string products = "The product data \"" + world.ProductsFile() + "\" ";
    struct Case
    {
        const char* what;
        std::string productsText; ///< empty: the standard products
        bool unreadable;          ///< whether the products file is root's, 0600, or else the user's, 0
        std::vector<std::string> args;
        int status;
        std::string line; ///< the journal's line, and the line on standard error when stderr is set
        bool stderrToo;
    };
    const Case cases[] = {
        {"locale", "", false, {"/locale:german", "/list:all"}, -21,
         "Invalid locale: \"german\" (it takes the form de_DE)", false},
        {"damaged", "{\"products\":[{\"name\":\"X\",\"displayName\":\"\"}]}", false, {"/list:all"}, -20,
         products + "is damaged (product 1: a name is empty, longer than 63 bytes or holds a control character)",
         true},
        {"unreadable", "", true, {"/list:all"}, -20,
         products + "cannot be read by this user (Permission denied)", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        world.UseOwnUser();
        if (c.productsText.empty())
            world.WriteStandardProducts();
        else
            WriteFile(world.ProductsFile(), c.productsText);
        // Root reads every file: as root the runs are made as another user, who may not read root's 0600 file.
        const mode_t mode = !c.unreadable ? 0644 : ::geteuid() == 0 ? 0600 : 0;
        ASSERT_EQ(::chmod(world.ProductsFile().c_str(), mode), 0);
        if (::geteuid() == 0) {
            ASSERT_TRUE(world.UseAnotherUser());
        }
        const CmdResult r = world.Run(c.args);
        EXPECT_EQ(r.out, "Plugrove init failed, status = " + std::to_string(c.status) + "!\n");
        EXPECT_EQ(r.exitCode, 256 + c.status);
        EXPECT_EQ(r.err, c.stderrToo ? c.line + "\n" : "");
        EXPECT_NE(ReadFile(journal).find(" WARN init refused: " + c.line + "\n"), std::string::npos) << ReadFile(journal);
    }
    world.UseOwnUser();
}

TEST_F(CmdOptionsTest, CallerTextsAndLocaleReachTheLibrary)
{
    // A locale given after the first command does not change the initialised library.
    CmdResult r = world.Run({"/source_name:Shop", "/source_version:2.1", "/locale=de_DE", "/list:Others",
                             "/locale:bad", "/list:Others"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out.find("init failed"), std::string::npos);
    // An empty first locale keeps the layer's empty locale, which the library takes as its default.
    r = world.Run({"/locale:", "/list:Others"});
    EXPECT_EQ(r.exitCode, 0);
}

TEST_F(CmdOptionsTest, LaunchFindsNoManagerApplication)
{
    for (const auto& args : {std::vector<std::string>{"/launch"}, std::vector<std::string>{"/launch:de_DE"},
                             std::vector<std::string>{"/list:Others", "/launch"}}) {
        const CmdResult r = world.Run(args);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.exitCode, 255);
    }
}

TEST_F(CmdOptionsTest, LoggingLevelAndSkipEncryptedReachTheLibrary)
{
    CmdResult r = world.Run({"/enable_logging:verbose"});
    EXPECT_EQ(r.out, "Failed to set logging level status = -22!\n");
    EXPECT_EQ(r.exitCode, 256 - 22);

    MakePackage(world.Root() + "/work/enc.vxq", ManifestJson("x.enc", "Encrypted", "1.0", {"PGMT14"},
                                                              ",\"encrypted\":true"),
                {{"a.txt", "a"}});
    r = world.Run({"/enable_logging:all", "/skip_encrypted", "/install:enc.vxq"});
    EXPECT_EQ(r.out, "Installing extension with file path = enc.vxq\nFailed to install, status = -23!\n");
    const std::string journal = ReadFile(world.LocalFolder() + "/Korvane/Plugrove Nb/PlugroveCoreLib.log");
    // The init ran before the level was lowered; the termination after it.
    EXPECT_EQ(journal.find(" init by "), std::string::npos) << journal;
    EXPECT_NE(journal.find("DEBUG terminate"), std::string::npos) << journal;
    EXPECT_NE(journal.find("WARN install enc.vxq: The package is encrypted and was skipped"), std::string::npos);

    r = world.Run({"/install:enc.vxq"});
    EXPECT_EQ(r.exitCode, 0) << r.out;
}

TEST_F(CmdOptionsTest, TheLogIsWrittenInTheRoamingFolder)
{
    const CmdResult r = world.Run({"/install:none.vxq"});
    const std::string log = ReadFile(world.LogFolder() + "/PGCL.log");
    EXPECT_NE(log.find("[ERROR]"), std::string::npos) << log;
    EXPECT_NE(log.find("Failed to load ZeidLib library"), std::string::npos) << log;
    EXPECT_NE(log.find("PlugroveCmd"), std::string::npos) << log;
}

// A link planted at PGCL.log made the program append to the file it named.
TEST_F(CmdOptionsTest, ALogPlantedAsALinkIsNotWrittenAndTheCommandsRun)
{
    const std::string victim = world.Root() + "/victim.txt";
    WriteFile(victim, "victim content");
    WriteFile(world.LogFolder() + "/.keep", "");
    ASSERT_EQ(::symlink(victim.c_str(), (world.LogFolder() + "/PGCL.log").c_str()), 0);
    MakePackage(world.Root() + "/work/a.vxq", ManifestJson("com.example.a", "A", "1.0"), {{"a.txt", "a"}});
    const CmdResult r = world.Run({"/enable_logging:all", "/install:a.vxq", "/install:none.vxq", "/remove:A"});
    EXPECT_EQ(r.out, "Installing extension with file path = a.vxq\n"
                     "Installation Successful for extension with file path = a.vxq\n"
                     "Installing extension with file path = none.vxq\nFailed to install, status = -5!\n"
                     "Removing A\nRemoval Successful\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(ReadFile(victim), "victim content");

    // The core library's journal is not written through a link either.
    const std::string journal = world.LocalFolder() + "/Korvane/Plugrove Nb/PlugroveCoreLib.log";
    ::unlink(journal.c_str());
    ASSERT_EQ(::symlink(victim.c_str(), journal.c_str()), 0);
    EXPECT_EQ(world.Run({"/enable_logging:all", "/install:a.vxq"}).exitCode, 0);
    EXPECT_EQ(ReadFile(victim), "victim content");
}

TEST_F(CmdOptionsTest, ALogFolderBlockedByAFileIsReportedAndTheProgramGoesOn)
{
    WriteFile(world.LogFolder(), "not a folder");
    CmdResult r = world.Run({"/list:Others"});
    EXPECT_EQ(r.out, "CPlugrove::createLogPath: A file with the same name as the log path exists!\n"
                     "CPlugrove::initLogger: createLogPath() failed, status = -162!\n"
                     "0 extension installed for Others\n"
                     " Status                        Extension Name                         Version\n"
                     "=========  =======================================================  ==========\n\n");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(ReadFile(world.LogFolder()), "not a folder");

    // A file in the way of a parent folder is no file at the log path: one line on standard error says that
    // the run keeps no log and why, with no status.
    CmdWorld other;
    other.WriteStandardProducts();
    WriteFile(other.RoamingFolder() + "/Korvane", "file");
    r = other.Run({});
    EXPECT_EQ(r.out.find("CPlugrove::"), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "PlugroveCmd keeps no log in this run: its folder \"" + other.LogFolder() +
                         "/\" cannot be created (Not a directory)\n");
    EXPECT_EQ(r.exitCode, 0);
}

// With a home folder that does not exist and that the user may not make, the program printed
// "CPlugrove::createLogPath: ..." and "status = -162!", a status no table explained, and a per-user install
// failed with -33, whose explanation spoke only of installs for all users.
TEST_F(CmdOptionsTest, AnUnusableHomeOrAReadOnlyStoreIsToldPlainly)
{
    MakePackage(world.Root() + "/work/a.vxq", ManifestJson("com.example.a", "A", "1.0"), {{"a.txt", "a"}});
    // Root may write anywhere: as root the runs are made as another user; else the folders lose their write right.
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_TRUE(world.UseAnotherUser());
    }
    const std::string home = world.Root() + "/nohome"; // missing, in a folder the user may not write
    if (!root) {
        ASSERT_EQ(::mkdir(home.c_str(), 0555), 0);
    }
    const std::string store = world.UserStore();
    std::filesystem::create_directories(store);
    if (root) {
        ASSERT_EQ(::chown(std::filesystem::path(store).parent_path().c_str(), 65534, 65534), 0);
        ASSERT_EQ(::chown((world.LocalFolder() + "/Korvane").c_str(), 65534, 65534), 0);
    } else {
        ASSERT_EQ(::chmod(store.c_str(), 0555), 0);
    }
    const std::string installFailed = "Installing extension with file path = a.vxq\nFailed to install, status = -33!\n";

    // The store for this user is read-only.
    CmdResult r = world.Run({"/install:a.vxq"});
    EXPECT_EQ(r.out, installFailed);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exitCode, 256 - 33);
    EXPECT_NE(ReadFile(world.LocalFolder() + "/Korvane/Plugrove Nb/PlugroveCoreLib.log")
                  .find(" WARN install a.vxq: The extension store is not writable by this user\n"),
              std::string::npos);

    // No folder of the user can be made: the known folders follow HOME.
    for (const char* name : {"PLATFORM_ROAMING_APPDATA", "PLATFORM_LOCAL_APPDATA"})
        world.SetEnv(name, "");
    world.SetEnv("HOME", root ? home : home + "/missing");
    r = world.Run({"/install:a.vxq"});
    EXPECT_EQ(r.out, installFailed);
    EXPECT_EQ(r.err, "PlugroveCmd keeps no log in this run: its folder \"" + (root ? home : home + "/missing") +
                         "/.config/Korvane/Plugrove Nb/Log/\" cannot be created (Permission denied)\n");
    EXPECT_EQ(r.exitCode, 256 - 33);
    world.UseOwnUser();
    ::chmod(home.c_str(), 0755);
    ::chmod(store.c_str(), 0755);
}

// With HOME a plain file, listings printed -18 (the registry is damaged), which could lead a user to delete a
// healthy registry, and an install gave -17; a home the user may not enter gave -18 as well.
TEST_F(CmdOptionsTest, AHomeThatIsAFileOrCannotBeEnteredIsAnUnusableStore)
{
    MakePackage(world.Root() + "/work/a.vxq", ManifestJson("com.example.a", "A", "1.0"), {{"a.txt", "a"}});
    const bool root = ::geteuid() == 0;
    const std::string fileHome = world.Root() + "/home-file", closedHome = world.Root() + "/home-closed";
    WriteFile(fileHome, "not a folder");
    // Root enters every folder: as root the runs are made as another user, who may not enter root's 0700 one.
    ASSERT_EQ(::mkdir(closedHome.c_str(), root ? 0700 : 0), 0);
    if (root) {
        ASSERT_TRUE(world.UseAnotherUser());
    }
    for (const char* name : {"PLATFORM_ROAMING_APPDATA", "PLATFORM_LOCAL_APPDATA"})
        world.SetEnv(name, "");
    const struct
    {
        std::string home, reason;
    } homes[] = {{fileHome, "Not a directory"}, {closedHome, "Permission denied"}};
    const struct
    {
        std::vector<std::string> args;
        std::string out;
    } commands[] = {
        {{"/list:Others"}, "Failed to get extension count of product status = -33!\n"
                           "Failed to get extension of product, status = -33!\n"},
        {{"/list_as_xml:all"}, "Failed to get extension count of product status = -33!\n"
                               "Failed to get extension info, status = -33!\n"},
        {{"/install:a.vxq"}, "Installing extension with file path = a.vxq\nFailed to install, status = -33!\n"},
        {{"/enable:A"}, "Failed to get extension handle by extension name, status = -33!\n"},
    };
    for (const auto& home : homes) {
        world.SetEnv("HOME", home.home);
        for (const auto& command : commands) {
            SCOPED_TRACE(home.home + " " + command.args[0]);
            const CmdResult r = world.Run(command.args);
            EXPECT_EQ(r.out, command.out);
            EXPECT_EQ(r.err, "PlugroveCmd keeps no log in this run: its folder \"" + home.home +
                                 "/.config/Korvane/Plugrove Nb/Log/\" cannot be created (" + home.reason + ")\n");
            EXPECT_EQ(r.exitCode, 256 - 33);
        }
    }
    world.UseOwnUser();
    ::chmod(closedHome.c_str(), 0755);
}

} // namespace
