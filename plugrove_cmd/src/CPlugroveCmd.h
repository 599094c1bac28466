#pragma once
#include "CPlugrove.h"

#include <Poco/Util/Application.h>

#include <cstdint>
#include <functional>
#include <string>

/// The console program: "/"-prefixed options, each bound to a handler that runs its command at once, in
/// command-line order, while the options are parsed. main returns the status of the last command.
class CPlugroveCmd : public Poco::Util::Application
{
public:
    /// Sets up the log before any option is parsed.
    CPlugroveCmd();
    /// Terminates the core library, whether or not a command ran.
    ~CPlugroveCmd() override;

    /// Writes the usage text to the standard output.
    void printUsage();
    /// Starts the manager application with the value as its only argument; status := 0 when found, else -1.
    void launchManager(const std::string& value);

    std::int32_t status() const { return fStatus; }

protected:
    void defineOptions(Poco::Util::OptionSet& options) override;
    int main(const std::vector<std::string>& args) override;

private:
    void runCommand(const std::function<std::int32_t()>& command);
    void runInstall(const std::function<std::int32_t()>& command);

    void handleHelp(const std::string& name, const std::string& value);
    void handleInstall(const std::string& name, const std::string& value);
    void handleInstallForAll(const std::string& name, const std::string& value);
    void handleInstallFromDir(const std::string& name, const std::string& value);
    void handleRemove(const std::string& name, const std::string& value);
    void handleRemoveForAll(const std::string& name, const std::string& value);
    void handleEnable(const std::string& name, const std::string& value);
    void handleDisable(const std::string& name, const std::string& value);
    void handleList(const std::string& name, const std::string& value);
    void handleLocale(const std::string& name, const std::string& value);
    void handleProduct(const std::string& name, const std::string& value);
    void handleListUpdate(const std::string& name, const std::string& value);
    void handleListUpdateExtension(const std::string& name, const std::string& value);
    void handleUpdate(const std::string& name, const std::string& value);
    void handleLaunch(const std::string& name, const std::string& value);
    void handleZeidEndPoint(const std::string& name, const std::string& value);
    void handleAccessToken(const std::string& name, const std::string& value);
    void handleTokenType(const std::string& name, const std::string& value);
    void handleZeidProfileData(const std::string& name, const std::string& value);
    void handleAccountID(const std::string& name, const std::string& value);
    void handleListAsXml(const std::string& name, const std::string& value);
    void handleDisableSendResult(const std::string& name, const std::string& value);
    void handleEnableLogging(const std::string& name, const std::string& value);
    void handleSkipEncrypted(const std::string& name, const std::string& value);
    void handleSourceName(const std::string& name, const std::string& value);
    void handleSourceVersion(const std::string& name, const std::string& value);

    CPlugrove fPlugrove;
    std::string fLocale = "en_US";
    std::int32_t fStatus = 0;
    std::string fFamily = "Nb";
    std::string fProduct;
    std::string fAccessToken;
    std::string fTokenType;
    std::string fAccountID;
    std::string fSourceName;
    std::string fSourceVersion;
    std::string fZeidProfileData;
};

/// The program's entry: builds the application, parses the command line (running the commands) and
/// returns the status of the last command.
int PlugroveCmdMain(int argc, char** argv);
