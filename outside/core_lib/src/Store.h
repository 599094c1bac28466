#pragma once
#include <cstdint>
#include <string>
#include <sys/types.h>
#include <unordered_map>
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
    /// The entry of that id; kPlugroveExtensionNotFound when the registry has none.
    std::int32_t Find(const std::string& id, InstalledExtension& found) const;
    /// The ids of the entries made for that product, in install order.
    std::int32_t IdsOfProduct(const std::string& product, std::vector<std::string>& ids) const;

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
    /// The registry as last read, with its indexes, kept while the file is the same (device, inode,
    /// size and modification time); every change replaces the file, so a change is always seen.
    struct Snapshot
    {
        bool valid = false;
        bool missing = false;
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        long long modified = 0;
        std::vector<InstalledExtension> entries;
        std::unordered_map<std::string, std::size_t> byId;
        std::unordered_map<std::string, std::vector<std::size_t>> byProduct;
    };
    /// The registry as it is now, read again only when the file changed; null with a failure status.
    const Snapshot* Current(std::int32_t& status) const;

    std::int32_t Save(const std::vector<InstalledExtension>& entries) const;
    std::string MakeTempFolder(const char* kind) const;

    std::string fFolder;
    bool fAllUsers;
    mutable Snapshot fSnapshot;
};

} // namespace plugrove
