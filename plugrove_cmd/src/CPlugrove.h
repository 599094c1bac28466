#pragma once
#include <cstdint>
#include <string>
#include <vector>

/// The command layer between the option handlers and the extension-management core library: initialises the
/// library once per process, runs each command as a fixed sequence of library calls, prints progress and
/// failure lines on the standard output and returns an int32 status (0 or above success, below 0 failure).
class CPlugrove
{
public:
    /// The program's own statuses (besides those of the core library).
    enum : std::int32_t {
        kCallerTextsNotTogether = -1,
        kLogPathBlocked = -162,
        kLogFolderNotCreated = -163, ///< the log folder cannot be made for another reason (never shown)
        kEmptyFolderArgument = -185,
        kNoPackageInFolder = -186,
        kFolderMissing = -187,
        kFolderNotReadable = -188,
        kNotVersionedDisplayName = -512,
        kSignInUnavailable = -606,
        kNotForAllUsers = -424 ///< from the core library: refused for all users
    };

    CPlugrove();
    CPlugrove(const CPlugrove&) = delete;
    CPlugrove& operator=(const CPlugrove&) = delete;

    /// Once-only core-library initialisation; later calls return 0 or the saved failure.
    std::int32_t init(const std::string& locale, const std::string& family, const std::string& callerName,
                      const std::string& callerVersion);
    std::int32_t terminate();

    /// Whether `install` prints its "Installing extension ..." line first.
    enum class InstallingLine { Print, Hide };
    /// Whether `installForAll` prints its failure line when the package cannot be installed for all users.
    enum class NotForAllUsersFailure { Print, Hide };

    std::int32_t install(const std::string& path, InstallingLine installingLine);
    std::int32_t installForAll(const std::string& path, NotForAllUsersFailure notForAllUsersFailure);
    std::int32_t installFromDirectory(const std::string& folder);
    std::int32_t remove(const std::string& name);
    std::int32_t removeForAll(const std::string& name);
    std::int32_t enable(const std::string& name);
    std::int32_t disable(const std::string& name);
    std::int32_t update(const std::string& name);
    std::int32_t setZeidCredentials(const std::string& accessToken, const std::string& tokenType,
                                    const std::string& accountID, const std::string& profileData);
    std::int32_t setLoggingLevel(const std::string& level);
    std::int32_t setSkipEncrypted();
    void setLocale(const std::string& locale);
    const std::string& getLocale() const { return fLocale; }

    /// Sets the switch of the result message of installs and removals.
    void setDisableSendResult(bool disable) { fDisableSendResult = disable; }

    /// Creates the log folder and sets up the log "PGCL.log" in it.
    std::int32_t initLogger();
    /// 0 when the log folder is there or was made; kLogPathBlocked when a file stands at its path;
    /// kLogFolderNotCreated, with a line on standard error, when it cannot be made for another reason.
    std::int32_t createLogPath();
    /// <roaming folder>/Korvane/Plugrove Nb/Log/, computed once per process.
    static const std::string& getLogPath();
    /// The user's roaming application-data folder, kept once found.
    static std::string getRoamingFolder();

    /// Automatic sign-in: hands the signed-in user's credentials to the core library.
    std::int32_t fetchCredentials();

    // Listings.
    std::int32_t list(const std::string& argument);
    std::int32_t listProducts(const std::string& argument);
    std::int32_t listProductExtensions(const std::string& displayName);
    std::int32_t listUpdate(const std::string& argument);
    std::int32_t listUpdateExtension(const std::string& name);
    std::int32_t listAsXml(const std::string& argument);
    std::int32_t collectExtensions(const std::string& displayName, std::vector<std::int32_t>& handles);
    static std::string normalizeDisplayName(const std::string& text);
    /// 0 for a versioned display name (it holds " (ver" and ")" once normalised), else -512.
    static std::int32_t splitDisplayName(const std::string& text);

private:
    void signIn();
    std::string extensionName(std::int32_t handle);
    std::string extensionVersion(std::int32_t handle);
    void sendResult(std::int32_t status, const std::string& operation, const std::string& name,
                    const std::string& version);

    unsigned char fContext[80];
    std::string fLocale;
    bool fInitialised = false;
    std::int32_t fSavedFailure = 0;
    bool fDisableSendResult = false;
    bool fCredentialsSet = false;
};
