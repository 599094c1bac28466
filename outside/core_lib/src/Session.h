#pragma once
#include "Package.h"
#include "Products.h"
#include "Store.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace plugrove {

/// An installed extension for which the updates folder holds a newer package.
struct FoundUpdate
{
    bool allUsers = false;
    std::string id;
    std::string name;             ///< the installed extension's name
    std::string installedVersion;
    std::string version;          ///< the package's version
    std::string packagePath;
    std::vector<std::string> products;
};

/// The library's state between PlugroveInit and PlugroveTerminate.
struct Session
{
    ~Session()
    {
        if (checker.joinable())
            checker.join();
    }

    bool initialised = false;
    unsigned char* context = nullptr;
    std::string locale, family, callerName, callerVersion;
    std::vector<Product> products;
    Store userStore{std::string(), false};
    Store commonStore{std::string(), true};

    /// The products by display name and by name (positions in products).
    std::unordered_map<std::string, std::size_t> productsByDisplayName, productsByName;

    /// Handle n names handles[n - 1]: the store (all users or not) and the extension ID.
    std::vector<std::pair<bool, std::string>> handles;
    /// The handle of each extension of each store ("1" or "0", then the ID).
    std::unordered_map<std::string, std::int32_t> handleOf;

    bool credentialsAccepted = false;
    bool skipEncrypted = false;
    std::uint64_t maxExtractedBytes = 0; ///< read from the setting at init

    /// What the session's packages may hold.
    PackageRules Rules() const { return PackageRules{maxExtractedBytes, skipEncrypted}; }
    bool fromDirectory = false;
    int journalThreshold = 2; ///< 0 all, 1 info, 2 warning

    std::thread checker;
    bool checkStarted = false;
    bool checkDone = false;
    std::mutex updatesLock;
    std::vector<FoundUpdate> updates;
};

/// The one session of the process.
Session& TheSession();

/// Appends a line to the library's journal when its level (0 debug, 1 info, 2 warning) reaches the threshold.
void Journal(int level, const std::string& message);

} // namespace plugrove
