/*
 * Builds the console front end on the Poco application frame: each "/"-prefixed option is bound to
 * a handler, and the frame calls the handlers while it parses the command line in init, so every
 * command runs then, in command-line order. Setting handlers such as locale, caller texts and
 * sign-in texts only store values that later commands read, so they must come before the command
 * that uses them. Each command first goes through CPlugrove::init, which acts once per process,
 * then stores its int32 status in fStatus. main only returns that field, so the last command's
 * status becomes the process result.
 */
#include "CPlugroveCmd.h"

#include "ConsoleText.h"
#include "CoreLibraryLog.h"
#include "ExtractLimitSetting.h"
#include "ManagerLaunch.h"
#include "PlugroveCoreLib.h"

#include <Poco/AutoPtr.h>
#include <Poco/Exception.h>
#include <Poco/Util/Option.h>
#include <Poco/Util/OptionCallback.h>
#include <Poco/Util/OptionException.h>
#include <Poco/Util/OptionSet.h>

#include <cstdlib>
#include <iostream>

using Poco::Util::Option;
using Poco::Util::OptionCallback;

// Runs before any option is parsed, so the log is set up before any handler runs; the status of
// initLogger is not checked, so a log folder that cannot be made does not stop the program.
CPlugroveCmd::CPlugroveCmd()
{
    // false selects the frame's Windows-style option syntax, a "/" prefix as in "/install",
    // instead of "-" and "--".
    setUnixOptions(false);
    fPlugrove.initLogger();
}

CPlugroveCmd::~CPlugroveCmd()
{
    // Runs whether or not any command ran, so terminate is reached on every path that destroys the
    // application object.
    fPlugrove.terminate();
}

void CPlugroveCmd::defineOptions(Poco::Util::OptionSet& options)
{
    // Keeps whatever options the base frame defines before this program's own are added.
    Application::defineOptions(options);
    using Handler = void (CPlugroveCmd::*)(const std::string&, const std::string&);
    // Every option built here is optional and has no short name; when it takes an argument the
    // argument is required, so an option left without one makes the frame throw
    // MissingArgumentException, which PlugroveCmdMain catches.
    auto add = [&](const char* name, const char* description, const char* argument, bool repeatable,
                   Handler handler) {
        Option option(name, "", description, false);
        // A repeatable option runs its handler at each appearance, e.g. "/install a.vxq /install
        // b.vxq" installs both; the sign-in texts and the single-shot switches are not repeatable,
        // so the frame refuses a second occurrence of them.
        option.repeatable(repeatable).callback(OptionCallback<CPlugroveCmd>(this, handler));
        if (argument)
            option.argument(argument, true);
        options.addOption(option);
    };
    // help and skip_encrypted pass a null argument text, so they take no value.
    add("help", "Display help information", nullptr, false, &CPlugroveCmd::handleHelp);
    add("install", "Install the extension for the current user", "<extension file path>", true,
        &CPlugroveCmd::handleInstall);
    add("install_for_all", "Install the extension for all users", "<extension file path>", true,
        &CPlugroveCmd::handleInstallForAll);
    add("install_for_all_from_dir", "Install every extension of a folder for all users",
        "<extension file directory>", true, &CPlugroveCmd::handleInstallFromDir);
    add("remove", "Remove the extension for the current user", "<extension name>", true,
        &CPlugroveCmd::handleRemove);
    add("remove_for_all", "Remove the extension for all users", "<extension name>", true,
        &CPlugroveCmd::handleRemoveForAll);
    add("enable", "Enable the extension", "<extension name>", true, &CPlugroveCmd::handleEnable);
    add("disable", "Disable the extension", "<extension name>", true, &CPlugroveCmd::handleDisable);
    add("list", "List the extensions of products", "<product display name>", true, &CPlugroveCmd::handleList);
    add("locale", "The locale of the product", "<Locale of the Product>", true, &CPlugroveCmd::handleLocale);
    add("product", "The product", "<product dispaly name>", true, &CPlugroveCmd::handleProduct);
    add("list_update", "List the extensions that need an update", "<all || product display name>", true,
        &CPlugroveCmd::handleListUpdate);
    add("list_update_extension", "List the update of an extension", "<extension name>", true,
        &CPlugroveCmd::handleListUpdateExtension);
    add("update", "Update the extension", "<extension name>", true, &CPlugroveCmd::handleUpdate);
    add("launch", "Launch the manager application", "<locale>", true, &CPlugroveCmd::handleLaunch);
    // Its handler ignores the value and only runs the core-library init.
    add("setZeidEndPoint", "The sign-in service end point", "<zeidEndPoint>", false,
        &CPlugroveCmd::handleZeidEndPoint);
    add("accessToken", "The sign-in access token", "<accessToken>", false, &CPlugroveCmd::handleAccessToken);
    add("tokenType", "The sign-in token type", "<tokenType>", false, &CPlugroveCmd::handleTokenType);
    add("zeidProfileData", "The sign-in profile data", "<zeidProfileData>", false,
        &CPlugroveCmd::handleZeidProfileData);
    add("accountID", "The sign-in account ID", "<accountID>", false, &CPlugroveCmd::handleAccountID);
    add("list_as_xml", "List the extensions as XML", "<product display name | all>", false,
        &CPlugroveCmd::handleListAsXml);
    add("disableSendResult", "Do not send install and remove results", "<true | false>", false,
        &CPlugroveCmd::handleDisableSendResult);
    add("enable_logging", "Set the core library's logging level", "<all|info|warning>", false,
        &CPlugroveCmd::handleEnableLogging);
    add("skip_encrypted", "Skip encrypted packages", nullptr, false, &CPlugroveCmd::handleSkipEncrypted);
    add("source_name", "Name of the invoking application", "<Name of invoking application>", false,
        &CPlugroveCmd::handleSourceName);
    add("source_version", "Version of the invoking application", "<Version of invoking application>", false,
        &CPlugroveCmd::handleSourceVersion);
}

int CPlugroveCmd::main(const std::vector<std::string>& /*args*/)
{
    // The commands already ran while init parsed the options, so only their last status is left to
    // report.
    return fStatus;
}

void CPlugroveCmd::runCommand(const std::function<std::int32_t()>& command)
{
    // init acts once, so the first command fixes the locale, family and caller name and version
    // for the whole process; a failed init becomes the status and the command is skipped. Each
    // call overwrites fStatus, so a later success hides an earlier failure, e.g. a failing /remove
    // followed by a good /list gives 0 or above.
    fStatus = fPlugrove.init(fLocale, fFamily, fSourceName, fSourceVersion);
    if (fStatus >= 0)
        fStatus = command();
}

void CPlugroveCmd::runInstall(const std::function<std::int32_t()>& command)
{
    // Same init rule as runCommand; the difference is that sign-in credentials are handed over
    // before the install runs.
    fStatus = fPlugrove.init(fLocale, fFamily, fSourceName, fSourceVersion);
    if (fStatus < 0)
        return;
    // A refusal is not reported: the command layer then signs in by itself where the command needs it.
    if (!fAccessToken.empty() && !fTokenType.empty() && !fAccountID.empty() && !fZeidProfileData.empty())
        fPlugrove.setZeidCredentials(fAccessToken, fTokenType, fAccountID, fZeidProfileData);
    // The install runs even with no credentials; a partial set, such as a token without an account
    // ID, is never handed on.
    fStatus = command();
}

void CPlugroveCmd::launchManager(const std::string& value)
{
    // The launch needs no core library, but a bad limit refuses it as it refuses every other command.
    if (!ExtractLimitSettingValid()) {
        // An unset variable is written as an empty JSON string, so the line always carries a value
        // after the colon.
        const char* limit = std::getenv("PLUGROVE_MAX_EXTRACTED_BYTES");
        std::cerr << PlugroveGetMessage(kPlugroveBadSetting) << ": " << plugrove_text::JsonString(limit ? limit : "")
                  << std::endl;
        // This status stays the program's result unless a later command overwrites it.
        fStatus = kPlugroveBadSetting;
        return;
    }
    // fStatus takes the launcher's result directly; this path never calls init.
    fStatus = LaunchManagerApplication(value);
}

// Prints a block only for the commands listed below; /install_for_all_from_dir and /list_as_xml,
// among others, have none.
void CPlugroveCmd::printUsage()
{
    struct Parameter
    {
        const char* option;
        // Number of spaces printed between the option and the tab before its explanation, used to
        // line up explanations; 0 for the two longest option names.
        int spaces;
        const char* explanation;
    };
    struct Block
    {
        const char* usage;
        const char* description;
        std::vector<Parameter> parameters;
    };
    const std::vector<Block> blocks = {
        {"PlugroveCmd /help", "Display help information", {{"/help", 7, ""}}},
        {"PlugroveCmd [/locale <locale>] /install <extension-file-path>",
         "Install the extension",
         {{"/locale", 7, "the locale for Plugrove"}, {"/install", 7, "the vxq file path"}}},
        {"PlugroveCmd [/locale <locale>] /install_for_all <extension-file-path>",
         "Install the per user extension for all users in the machine",
         {{"/locale", 15, "the locale for Plugrove"}, {"/install_for_all", 7, "the vxq file path"}}},
        {"PlugroveCmd /remove <extension-name>", "Remove the extension", {{"/remove", 7, "the extension name "}}},
        {"PlugroveCmd /remove_for_all <extension-name>",
         "Remove the extension for all user in the machine",
         {{"/remove_for_all", 7, "the extension name "}}},
        {"PlugroveCmd /enable <extension-name>", "Enable the extension", {{"/enable", 7, "the extension name "}}},
        {"PlugroveCmd /disable <extension name>", "Disable the extension", {{"/disable", 7, "the extension name"}}},
        {"PlugroveCmd /list <all || product display name>",
         "List all extensions or list extensions for a specified product",
         {{"/list", 7, "'all' or the product display name"}}},
        {"PlugroveCmd /list_update <all || product display name>",
         "List which extension(s) need update",
         {{"/list_update", 0, "'all' or the product display name"}}},
        {"PlugroveCmd /list_update_extension <extension name>",
         "List the update of an extension",
         {{"/list_update_extension", 0, "the extension name"}}},
        {"PlugroveCmd /update <extension-name>", "Update the extension", {{"/update", 7, "the extension name"}}},
        {"PlugroveCmd /launch <locale>", "Launch Plugrove Nb", {{"/launch", 7, "the locale for Plugrove"}}},
        {"PlugroveCmd /disableSendResult <true | false>",
         "disable send result",
         {{"/disableSendResult", 7, "true or false"}}},
        {"PlugroveCmd /enable_logging <all | info | warning>",
         "enable logging with specified logging level",
         {{"/enable_logging", 7, "all or info or warning"}}},
    };
    std::cout << "Plugrove Command Line Tool" << std::endl << std::endl << std::endl;
    // Two blank lines separate blocks but none follows the last block, hence the index loop.
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const Block& block = blocks[i];
        std::cout << "usage:" << std::endl;
        std::cout << "\t" << block.usage << std::endl;
        std::cout << "description: " << block.description << std::endl;
        for (const Parameter& p : block.parameters)
            std::cout << "\t" << p.option << std::string(p.spaces, ' ') << "\t" << p.explanation << std::endl;
        if (i + 1 < blocks.size())
            std::cout << std::endl << std::endl;
    }
}

void CPlugroveCmd::handleHelp(const std::string&, const std::string&)
{
    // help only prints; it neither initialises the core library nor changes fStatus.
    printUsage();
}

void CPlugroveCmd::handleInstall(const std::string&, const std::string& value)
{
    // The lambda captures value by reference, which holds because runInstall calls it before this
    // handler returns.
    runInstall([&] { return fPlugrove.install(value, CPlugrove::InstallingLine::Print); });
}

void CPlugroveCmd::handleInstallForAll(const std::string&, const std::string& value)
{
    runInstall([&] { return fPlugrove.installForAll(value, CPlugrove::NotForAllUsersFailure::Print); });
}

void CPlugroveCmd::handleInstallFromDir(const std::string&, const std::string& value)
{
    runInstall([&] { return fPlugrove.installFromDirectory(value); });
}

void CPlugroveCmd::handleRemove(const std::string&, const std::string& value)
{
    runCommand([&] { return fPlugrove.remove(value); });
}

void CPlugroveCmd::handleRemoveForAll(const std::string&, const std::string& value)
{
    runCommand([&] { return fPlugrove.removeForAll(value); });
}

void CPlugroveCmd::handleEnable(const std::string&, const std::string& value)
{
    runCommand([&] { return fPlugrove.enable(value); });
}

void CPlugroveCmd::handleDisable(const std::string&, const std::string& value)
{
    runCommand([&] { return fPlugrove.disable(value); });
}

void CPlugroveCmd::handleList(const std::string&, const std::string& value)
{
    runCommand([&] { return fPlugrove.list(value); });
}

void CPlugroveCmd::handleLocale(const std::string&, const std::string& value)
{
    // fLocale is read back from CPlugrove, so it holds whatever setLocale kept rather than the raw
    // text; it reaches init only while no command has run yet.
    fPlugrove.setLocale(value);
    fLocale = fPlugrove.getLocale();
}

void CPlugroveCmd::handleProduct(const std::string&, const std::string& value)
{
    fProduct = value;
}

void CPlugroveCmd::handleListUpdate(const std::string&, const std::string& value)
{
    runCommand([&] { return fPlugrove.listUpdate(value); });
}

void CPlugroveCmd::handleListUpdateExtension(const std::string&, const std::string& value)
{
    runCommand([&] { return fPlugrove.listUpdateExtension(value); });
}

void CPlugroveCmd::handleUpdate(const std::string&, const std::string& value)
{
    runCommand([&] { return fPlugrove.update(value); });
}

void CPlugroveCmd::handleLaunch(const std::string&, const std::string& value)
{
    // launch goes straight to launchManager, without init.
    launchManager(value);
}

void CPlugroveCmd::handleZeidEndPoint(const std::string&, const std::string&)
{
    // The value is ignored: only the once-only init runs, with the locale, family and caller texts
    // given so far, and its status is kept.
    fStatus = fPlugrove.init(fLocale, fFamily, fSourceName, fSourceVersion);
}

void CPlugroveCmd::handleAccessToken(const std::string&, const std::string& value)
{
    // The sign-in texts are only stored; runInstall reads them, so they take effect only for
    // install options that follow them.
    fAccessToken = value;
}

void CPlugroveCmd::handleTokenType(const std::string&, const std::string& value)
{
    fTokenType = value;
}

void CPlugroveCmd::handleZeidProfileData(const std::string&, const std::string& value)
{
    fZeidProfileData = value;
}

void CPlugroveCmd::handleAccountID(const std::string&, const std::string& value)
{
    fAccountID = value;
}

void CPlugroveCmd::handleListAsXml(const std::string&, const std::string& value)
{
    runCommand([&] { return fPlugrove.listAsXml(value); });
}

void CPlugroveCmd::handleDisableSendResult(const std::string&, const std::string& value)
{
    // Case-insensitive: "TRUE" or "True" turns sending off; any other text, "yes" included, turns
    // it on.
    fPlugrove.setDisableSendResult(plugrove_text::Lower(value) == "true");
}

void CPlugroveCmd::handleEnableLogging(const std::string&, const std::string& value)
{
    // Logging level and skip_encrypted go through runCommand, so either one initialises the core
    // library when it is the first command.
    runCommand([&] { return fPlugrove.setLoggingLevel(value); });
}

void CPlugroveCmd::handleSkipEncrypted(const std::string&, const std::string&)
{
    runCommand([&] { return fPlugrove.setSkipEncrypted(); });
}

void CPlugroveCmd::handleSourceName(const std::string&, const std::string& value)
{
    // fSourceName reaches init only if this option precedes the first command; the log caller name
    // is set at once either way.
    fSourceName = value;
    SetLogCallerName(value.c_str());
}

void CPlugroveCmd::handleSourceVersion(const std::string&, const std::string& value)
{
    // Like the source name, this reaches init only when given before the first command.
    fSourceVersion = value;
}

namespace {

// The frame waits for the word after an option that needs an argument, so the option left without one is
// always the last word; the frame matches it as it matches every option (any case, a unique leading part).
bool LastWordIsOption(const Poco::Util::Application& app, int argc, char** argv, const std::string& name)
{
    // Only the program name means there is no option to check.
    if (argc < 2)
        return false;
    const std::string word = argv[argc - 1];
    // A lone "/" or a word without the prefix cannot name an option.
    if (word.size() < 2 || word[0] != '/')
        return false;
    try {
        // getOption throws for an unknown or ambiguous name, which becomes false; "/lau" resolves
        // to launch because no other option name starts with "lau".
        return app.options().getOption(word.substr(1)).fullName() == name;
    } catch (const Poco::Exception&) {
        return false;
    }
}

} // namespace

int PlugroveCmdMain(int argc, char** argv)
{
    // The AutoPtr holds the reference-counted application, so the destructor, and with it
    // terminate, runs once the pointer goes out of scope after run.
    Poco::AutoPtr<CPlugroveCmd> app = new CPlugroveCmd;
    try {
        // Parsing runs every command through the option callbacks; an exception stops parsing, so
        // options after the failing word never run.
        app->init(argc, argv);
        // With no arguments nothing ran, so the usage text is shown and fStatus stays 0.
        if (argc == 1)
            app->printUsage();
    } catch (const Poco::Util::MissingArgumentException& e) {
        // "/launch" as the last word with no locale still starts the manager, with an empty
        // argument; any other missing argument is only reported.
        if (LastWordIsOption(*app, argc, argv, "launch"))
            app->launchManager("");
        else
            std::cerr << e.displayText() << std::endl;
    } catch (const Poco::Exception& e) {
        std::cerr << e.displayText() << std::endl;
    }
    // run is reached even after an exception and returns fStatus through main, so the status of a
    // command that ran before a parse error is kept.
    return app->run();
}
