/*
 * Wraps the core library's C calls for the command line. init starts the library once and keeps a
 * negative failure. Install and remove sign in first unless credentials were already given.
 * Outcomes are printed to standard output and, for install and uninstall, reported through
 * ResultNotifier. The folder install tries each package for all users and falls back to a per-user
 * install. Each operation gets its own slot in the zeroed context array, and the log folder is
 * created before the core log starts.
 */
#include "CPlugrove.h"

#include "ConsoleText.h"
#include "CoreLibraryLog.h"
#include "KnownFolders.h"
#include "PlugroveCoreLib.h"
#include "ResultNotifier.h"

#include <Poco/Exception.h>
#include <Poco/File.h>
#include <Poco/Path.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <iostream>

namespace {

void Print(const std::string& line)
{
    std::cout << line << std::endl;
}

std::string Status(std::int32_t status)
{
    return std::to_string(status);
}

/// Why a folder install found nothing to install, for the core library's journal.
const char* FolderFailure(std::int32_t status)
{
    // Any status other than the three named ones, including kFolderNotReadable, gets the
    // unreadable-folder text.
    switch (status) {
    case CPlugrove::kEmptyFolderArgument: return "no folder was given";
    case CPlugrove::kNoPackageInFolder: return "the folder holds no .vxq or .vqr package";
    case CPlugrove::kFolderMissing: return "the folder does not exist or is not a folder";
    default: return "the folder cannot be read by this user";
    }
}

} // namespace

CPlugrove::CPlugrove()
{
    // Every operation passes a pointer into this array, so it starts out all zero.
    std::memset(fContext, 0, sizeof fContext);
}

std::int32_t CPlugrove::init(const std::string& locale, const std::string& family, const std::string& callerName,
                             const std::string& callerVersion)
{
    // Once init has worked, later calls return 0 without starting the library again. Once a
    // negative status has been saved, later calls return that status instead.
    if (fInitialised)
        return 0;
    if (fSavedFailure != 0)
        return fSavedFailure;
    std::string name = callerName, version = callerVersion;
    std::int32_t status = 0;
    // Giving neither caller text uses the command line's own name and version; giving only one is
    // refused.
    if (name.empty() && version.empty()) {
        name = "PlugroveCmd";
        version = "7.5.0";
    } else if (name.empty() || version.empty()) {
        Print("Error: source_name and source_version should be provided together.");
        status = kCallerTextsNotTogether;
    }
    // With mismatched caller texts PlugroveInit is not called, and that status is saved like any
    // other if it is negative.
    if (status != kCallerTextsNotTogether)
        status = PlugroveInit(locale.c_str(), family.c_str(), name.c_str(), version.c_str(), fContext);
    if (status < 0) {
        Print("Plugrove init failed, status = " + Status(status) + "!");
        fSavedFailure = status;
    }
    // A positive status is neither saved nor counted as initialised, so the next call tries again.
    if (status == 0)
        fInitialised = true;
    return status;
}

std::int32_t CPlugrove::terminate()
{
    const std::int32_t status = PlugroveTerminate();
    if (status < 0)
        Print("Failed to terminate Plugrove, status = " + Status(status) + "!");
    return status;
}

void CPlugrove::signIn()
{
    // Skipped once setZeidCredentials has succeeded.
    if (!fCredentialsSet)
        fetchCredentials();
}

std::string CPlugrove::extensionName(std::int32_t handle)
{
    std::uint32_t size = 0;
    // The first call with a null buffer only asks for the size; a size of 0 gives an empty name.
    if (PlugroveGetExtensionName(handle, 0, nullptr, &size) < 0 || size == 0)
        return {};
    std::vector<char> buffer(size, 0);
    if (PlugroveGetExtensionName(handle, size, buffer.data(), &size) < 0)
        return {};
    // strnlen stops at the first NUL inside the buffer, so the terminator and any unused tail are
    // left out.
    return std::string(buffer.data(), strnlen(buffer.data(), buffer.size()));
}

std::string CPlugrove::extensionVersion(std::int32_t handle)
{
    std::uint32_t size = 0;
    if (PlugroveGetExtensionVersion(handle, 0, nullptr, &size) < 0 || size == 0)
        return {};
    std::vector<char> buffer(size, 0);
    if (PlugroveGetExtensionVersion(handle, size, buffer.data(), &size) < 0)
        return {};
    return std::string(buffer.data(), strnlen(buffer.data(), buffer.size()));
}

void CPlugrove::sendResult(std::int32_t status, const std::string& operation, const std::string& name,
                           const std::string& version)
{
    // The message text is looked up even when sending is turned off.
    const char* text = PlugroveGetMessage(status);
    if (!fDisableSendResult)
        ResultNotifier::instance().send(status, text ? text : "", operation, name, version);
}

std::int32_t CPlugrove::install(const std::string& path, InstallingLine installingLine)
{
    if (installingLine == InstallingLine::Print)
        Print("Installing extension with file path = " + path);
    signIn();
    std::int32_t handle = -1;
    // Each operation passes its own offset into fContext.
    const std::int32_t status = PlugroveInstallExtension(path.c_str(), fContext + kPlugroveInstallContext, &handle);
    if (status < 0) {
        Print("Failed to install, status = " + Status(status) + "!");
        // A failed install has no handle to read, so the result carries an empty name and version.
        sendResult(status, "install", "", "");
    } else {
        Print("Installation Successful for extension with file path = " + path);
        const std::string name = extensionName(handle);
        const std::string version = extensionVersion(handle);
        sendResult(status, "install", name, version);
    }
    return status;
}

std::int32_t CPlugrove::installForAll(const std::string& path, NotForAllUsersFailure notForAllUsersFailure)
{
    Print("Installing extension with file path = " + path);
    // A sign-in-free package installs without signing in.
    if (!PlugroveIsSignInFreePackage(path.c_str()))
        signIn();
    const std::int32_t status = PlugroveInstallExtensionForAll(path.c_str(), fContext + kPlugroveInstallContext);
    // Any non-negative status is reported as 0.
    if (status >= 0)
        return 0;
    // Only the folder install hides kNotForAllUsers, since it retries those packages as a per-user
    // install.
    if (!(status == kNotForAllUsers && notForAllUsersFailure == NotForAllUsersFailure::Hide))
        Print("Failed to install the extension for all users on the machine, status = " + Status(status) + "!");
    return status;
}

std::int32_t CPlugrove::installFromDirectory(const std::string& folder)
{
    std::int32_t status = 0;
    bool seen = false;
    std::vector<std::string> names;
    if (folder.empty()) {
        status = kEmptyFolderArgument;
    } else {
        // Any Poco exception while checking or listing the folder counts as an unreadable folder.
        try {
            Poco::File dir(folder);
            if (!dir.exists() || !dir.isDirectory())
                status = kFolderMissing;
            else if (!dir.canRead())
                status = kFolderNotReadable;
            else
                dir.list(names);
        } catch (const Poco::Exception&) {
            status = kFolderNotReadable;
        }
    }
    if (status == 0) {
        // Set for the whole loop and cleared after it, whatever the packages returned.
        PlugroveSetIsFromDir(true);
        // The listing in name order, as the original platform's folder listing yields it.
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) {
            // The extension is compared in lower case, so "A.VXQ" counts as a package.
            const std::string ext = plugrove_text::Lower(Poco::Path(name).getExtension());
            if (ext != "vxq" && ext != "vqr")
                continue;
            // makeDirectory makes the folder path a directory, so the file name is appended to it
            // instead of replacing its last part.
            const std::string path = Poco::Path(Poco::Path(folder).makeDirectory(), name).toString();
            status = installForAll(path, NotForAllUsersFailure::Hide);
            if (status == kNotForAllUsers)
                status = install(path, InstallingLine::Hide);
            // Only the last package's status is kept. If a.vxq fails and b.vqr installs, the
            // folder install returns 0.
            seen = true;
        }
        if (!seen)
            status = kNoPackageInFolder;
        PlugroveSetIsFromDir(false);
    }
    // Printed and journalled only when no package was tried; the failures of packages that were
    // tried are printed by install and installForAll themselves.
    if (status != 0 && !seen) {
        Print("Failed to install, status = " + Status(status) + "!");
        PlugroveJournalFailure("install for all users from folder", folder.c_str(), FolderFailure(status));
    }
    return status;
}

std::int32_t CPlugrove::remove(const std::string& name)
{
    Print("Removing " + name);
    signIn();
    std::int32_t handle = -1;
    std::int32_t status = PlugroveGetExtensionHandleByName(name.c_str(), &handle);
    if (status < 0) {
        Print("Failed to get extension handle by extension name, status = " + Status(status) + "!");
        return status;
    }
    // Read while the extension is still installed, so the uninstall result can carry its version.
    const std::string version = extensionVersion(handle);
    status = PlugroveRemoveExtension(handle, fContext + kPlugroveRemoveContext);
    if (status < 0)
        Print("Failed to remove " + name + ", status = " + Status(status));
    // Sent for failures too, unlike the success line below, which needs exactly 0.
    sendResult(status, "uninstall", name, version);
    if (status == 0)
        Print("Removal Successful");
    return status;
}

std::int32_t CPlugrove::removeForAll(const std::string& name)
{
    Print("Removing " + name);
    signIn();
    const std::int32_t status = PlugroveRemoveExtensionForAll(name.c_str(), fContext + kPlugroveRemoveContext);
    if (status < 0)
        Print("Failed to remove the extension for all users in this machine, status = " + Status(status));
    if (status == 0)
        Print("Removal Successful");
    return status;
}

std::int32_t CPlugrove::enable(const std::string& name)
{
    std::int32_t handle = -1;
    std::int32_t status = PlugroveGetExtensionHandleByName(name.c_str(), &handle);
    if (status < 0) {
        Print("Failed to get extension handle by extension name, status = " + Status(status) + "!");
        return status;
    }
    status = PlugroveEnableExtension(handle, fContext + kPlugroveEnableContext);
    if (status < 0)
        Print("Failed to enable " + name + ", status = " + Status(status) + "!");
    return status;
}

std::int32_t CPlugrove::disable(const std::string& name)
{
    std::int32_t handle = -1;
    std::int32_t status = PlugroveGetExtensionHandleByName(name.c_str(), &handle);
    if (status < 0) {
        Print("Failed to get extension handle by extension name, status = " + Status(status) + "!");
        return status;
    }
    status = PlugroveDisableExtension(handle, fContext + kPlugroveDisableContext);
    if (status < 0)
        Print("Failed to disable " + name + ", status = " + Status(status) + "!");
    return status;
}

std::int32_t CPlugrove::update(const std::string& name)
{
    std::int32_t handle = -1;
    std::int32_t status = PlugroveGetExtensionHandleByName(name.c_str(), &handle);
    if (status < 0) {
        Print("Failed to get extension, status = " + Status(status) + "!");
        return status;
    }
    // An update check is started and waited for before this extension is updated.
    PlugroveStartCheckUpdate();
    PlugroveWaitUpdateComplete();
    status = PlugroveUpdateExtension(handle, nullptr);
    if (status < 0)
        Print("Update extension failed, status = " + Status(status) + "!");
    return status;
}

std::int32_t CPlugrove::setZeidCredentials(const std::string& accessToken, const std::string& tokenType,
                                           const std::string& accountID, const std::string& profileData)
{
    const std::int32_t status =
        PlugroveSetZeidCredentials(accessToken.c_str(), tokenType.c_str(), accountID.c_str(), profileData.c_str());
    // A non-negative status marks the credentials as set, which makes signIn skip its fetch from
    // then on.
    if (status >= 0)
        fCredentialsSet = true;
    return status;
}

std::int32_t CPlugrove::setLoggingLevel(const std::string& level)
{
    const std::int32_t status = PlugroveSetLoggingLevel(level.c_str());
    if (status < 0)
        Print("Failed to set logging level status = " + Status(status) + "!");
    return status;
}

std::int32_t CPlugrove::setSkipEncrypted()
{
    const std::int32_t status = PlugroveSetSkipEncrypted(true);
    if (status < 0)
        Print("Failed to set Skip Encrypted status = " + Status(status) + "!");
    return status;
}

void CPlugrove::setLocale(const std::string& locale)
{
    // An empty locale keeps the current one.
    if (!locale.empty())
        fLocale = locale;
}

std::string CPlugrove::getRoamingFolder()
{
    static std::string folder;
    // Cached once it is non-empty; an empty result is asked for again on the next call.
    if (folder.empty())
        folder = platform::RoamingAppDataFolder();
    return folder;
}

const std::string& CPlugrove::getLogPath()
{
    // Computed once, at the first call, and ends in "/".
    static const std::string path = platform::JoinPath(getRoamingFolder(), "Korvane/Plugrove Nb/Log/");
    return path;
}

std::int32_t CPlugrove::createLogPath()
{
    const std::string& path = getLogPath();
    std::error_code ec;
    // Without its trailing "/", so that a file at the path is found as one.
    const std::filesystem::file_status found =
        std::filesystem::status(std::filesystem::path(path).parent_path(), ec);
    // An existing log folder needs nothing more.
    if (std::filesystem::is_directory(found))
        return 0;
    // Something other than a folder is at the log path.
    if (std::filesystem::exists(found)) {
        Print("CPlugrove::createLogPath: A file with the same name as the log path exists!");
        return kLogPathBlocked;
    }
    // create_directories also returns false when the folder already exists, so only a set error
    // counts as a failure.
    if (!std::filesystem::create_directories(path, ec) && ec) {
        // A file in the way of a parent folder, or a home folder that does not exist or that this user may not
        // write: the run goes on without its log, and says so.
        std::cerr << "PlugroveCmd keeps no log in this run: its folder \"" << path << "\" cannot be created ("
                  << ec.message() << ")" << std::endl;
        return kLogFolderNotCreated;
    }
    return 0;
}

std::int32_t CPlugrove::initLogger()
{
    const std::int32_t status = createLogPath();
    // kLogFolderNotCreated has already been reported on standard error by createLogPath, so only
    // the blocked path is printed here.
    if (status == kLogPathBlocked)
        Print("CPlugrove::initLogger: createLogPath() failed, status = " + Status(status) + "!");
    // A negative status returns before InitCoreLibraryLog, so the core log is never started.
    if (status < 0)
        return status;
    InitCoreLibraryLog(getLogPath().c_str(), "PlugroveCmd");
    return 0;
}
