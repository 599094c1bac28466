#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace plugrove {

class Package;

/// One installed extension as the store's registry records it.
struct InstalledExtension
{
    std::string id;
    std::string name;
    std::string version;
    std::string storeName;
    std::vector<std::string> products;
    bool enabled = true;
};

/// A folder of installed extensions: "registry.json" lists them, "extensions/<id>/" holds each payload.
/// Every change runs under the store's lock (".lock") and replaces the registry atomically, so that a
/// failed change leaves the store as it was.
class Store
{
public:
    Store(std::string folder, bool allUsers);

    const std::string& Folder() const { return fFolder; }
    bool AllUsers() const { return fAllUsers; }
    std::string ExtensionFolder(const std::string& id) const;

    /// The registry's entries in install order; a missing registry is an empty store.
    std::int32_t Load(std::vector<InstalledExtension>& entries) const;

    /// Installs the package's payload and records it. A newer installed version is kept
    /// (kPlugroveNewerInstalled); the same version is replaced and gives kPlugroveReplaced.
    /// keepEnabled: a replaced extension keeps its enabled state (else it is enabled).
    std::int32_t Install(const Package& package, bool keepEnabled);
    /// Deletes the extension's payload and record.
    std::int32_t Remove(const std::string& id);
    std::int32_t SetEnabled(const std::string& id, bool enabled);

    /// Removes staging and trash folders that an interrupted change left behind.
    void Tidy() const;

private:
    std::int32_t Save(const std::vector<InstalledExtension>& entries) const;
    std::string MakeTempFolder(const char* kind) const;

    std::string fFolder;
    bool fAllUsers;
};

} // namespace plugrove
