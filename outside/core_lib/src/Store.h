#pragma once
#include <cstdint>
#include <string>
#include <sys/types.h>
#include <unordered_map>
#include <vector>

namespace platform {
class NamedMutex;
}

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
/// Every change runs under the store's lock (".lock"). An install or a removal first prepares what it
/// needs (the new payload in "staging/", an empty holder in "trash/") and records its intent in
/// "change.json" (the new registry text, the staging and trash folders), then renames the old payload
/// into the trash, the new one into place, and replaces the registry; the registry's replacement is
/// the change's commit. A change that a kill interrupted is finished or undone by the next Tidy or
/// change: forward when the registry already holds the new text, else back. Nothing is deleted before
/// the state it belongs to is no longer reachable, so the only copy of an extension is never lost: the
/// record goes before the folders it names, and every step checks what it moves, so a recovery that is
/// itself killed can run again from any point. "staging/" and "trash/" are used only when each is a folder
/// of the store itself, never a link. In the store for all users, installed folders get mode 0755, files
/// and the registry 0644.
///
/// Queries (Load, Find, IdsOfProduct) read the registry as it is now, unless a listing holds the state it
/// began with (BeginListing): then they see that state, whatever other processes change meanwhile, until
/// EndListing or a change made through this object.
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

    /// Reads the registry once and keeps that state for the queries that follow, when no listing holds one.
    void BeginListing() const;
    void EndListing() const { fListing = false; }
    bool InListing() const { return fListing; }

    /// Finishes or undoes a change that a kill interrupted and removes the staging and trash folders
    /// that no change needs, unless another process holds the store's lock (then kPlugroveOk).
    /// Returns the recovery's failure, which leaves everything the change needs in place, or
    /// kPlugroveStoreNotWritable when a change is left that this user may not finish.
    std::int32_t Tidy() const;
    /// Whether "change.json" records a change that is not finished; id: the extension it changes (empty
    /// when the record cannot be read).
    bool ChangePending(std::string& id) const;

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
    /// The registry as queries see it: the state of the listing, else the current one.
    const Snapshot* View(std::int32_t& status) const;
    /// The current entries, for a change made under the lock.
    std::int32_t LoadCurrent(std::vector<InstalledExtension>& entries) const;

    /// The change in progress, as "change.json" records it.
    struct Intent
    {
        std::string id;
        std::string staging; ///< "staging/<name>", or empty for a removal
        std::string trash;   ///< "trash/<name>"
        std::string registry;
    };

    /// Takes the store's lock: kPlugroveOk, kPlugroveStoreBusy, or kPlugroveStoreNotWritable when the lock
    /// file cannot be opened for lack of rights.
    std::int32_t TakeLock(platform::NamedMutex& lock, int timeoutMs) const;
    /// With the lock held: finishes or undoes an interrupted change, then removes what no change needs.
    std::int32_t Recover() const;
    /// Reads "change.json": kPlugroveOk with found set, kPlugroveOk without (no change), or
    /// kPlugroveRegistryDamaged.
    std::int32_t ReadIntent(Intent& intent, bool& found) const;
    std::int32_t WriteIntent(const Intent& intent) const;
    std::int32_t RollForward(const Intent& intent) const;
    std::int32_t RollBack(const Intent& intent) const;
    std::int32_t Finish(const Intent& intent) const;
    /// kPlugroveOk when "staging/", "trash/" and the change's own folders in them are each missing or a
    /// folder (not a link); else kPlugroveStoreFolderUnsafe, journalled.
    std::int32_t CheckWorkFolders(const Intent* intent) const;
    /// Runs the renames of a prepared change and commits it; undoes it after a failure.
    std::int32_t Apply(const Intent& intent) const;

    static std::string Serialize(const std::vector<InstalledExtension>& entries);
    std::int32_t WriteRegistry(const std::string& text) const;
    /// Makes "<kind>/<random>" (mode 0777 less the umask, 0755 in the store for all users); returns its
    /// name relative to the store, or empty with status set.
    std::string MakeTempFolder(const char* kind, std::int32_t& status) const;
    std::string Path(const std::string& relative) const;

    std::string fFolder;
    bool fAllUsers;
    mutable Snapshot fSnapshot;
    mutable bool fListing = false; ///< fSnapshot is held for a listing

};

} // namespace plugrove
