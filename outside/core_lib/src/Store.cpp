/*
 * Keeps an extension store in a folder: a "registry.json" list of installed extensions and one
 * payload folder per ID under "extensions". Changes are made under a file lock, and a
 * "change.json" record lets a crashed change be finished later. Install, Remove and SetEnabled
 * each take the lock, run Recover to finish any interrupted change, and read the registry from
 * disk. A payload change then builds an Intent that names a staging folder, a trash folder and the
 * full new registry text. Apply writes that record, moves the old payload to trash, moves the new
 * one into place and replaces the registry, which is the commit. Recover compares the registry
 * with the record to roll the change forward or back. Queries read a cached Snapshot that is
 * checked against the registry file's identity and timestamps.
 */
#include "Store.h"

#include "JournalText.h"
#include "JsonFields.h"
#include "NamedMutex.h"
#include "Package.h"
#include "PlugroveCoreLib.h"
#include "Session.h"
#include "TextChecks.h"
#include "Version.h"

#include <Poco/JSON/Array.h>
#include <Poco/JSON/Object.h>
#include <Poco/JSON/Parser.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <random>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace plugrove {
namespace {

// Install, Remove and SetEnabled wait up to ten seconds for the lock before they report the store
// busy; Tidy does not wait at all.
constexpr int kLockTimeoutMs = 10000;
constexpr const char* kRegistryFile = "registry.json";
constexpr const char* kIntentFile = "change.json";

// Test hook: PLUGROVE_TEST_KILL_AT=<step> kills the process at that step of a change, as a crash would.
void Step(const char* step)
{
    // The match is exact, so the variable must equal a step name such as "registry". SIGKILL
    // cannot be caught, so no destructor or cleanup runs, just as in a real crash.
    const char* at = std::getenv("PLUGROVE_TEST_KILL_AT");
    if (at && std::strcmp(at, step) == 0)
        ::raise(SIGKILL);
}

bool SyncFolder(const std::string& folder)
{
    // Syncing the folder makes a rename or unlink inside it durable. Every caller here ignores the
    // result, so a failed sync never fails a change.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

bool IsPermissionError(int error)
{
    return error == EACCES || error == EPERM || error == EROFS;
}

// Whether a store's path cannot be used by this user: a folder on it that the user may not enter or change,
// or a file where a folder belongs (a home that is a plain file). The store is then unusable, not damaged.
bool IsUnusablePathError(int error)
{
    return IsPermissionError(error) || error == ENOTDIR;
}

// Writes the file through a temporary beside it, flushed to disk, then renamed over it; mode 0644 exactly
// when shared, else 0644 less the umask.
bool WriteAtomically(const std::string& path, const std::string& data, bool shared)
{
    // Recover unlinks "registry.json.tmp" and "change.json.tmp", which are the temporaries this
    // naming leaves behind after a crash.
    const std::string temp = path + ".tmp";
    // O_NOFOLLOW refuses a link placed at the temporary's name, and O_TRUNC drops a stale
    // temporary. The umask still reduces 0644, which is why a shared store calls fchmod below.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0)
        return false;
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        // EINTR retries the same write. Otherwise a zero or negative count means no progress can
        // be made, so the temporary is deleted and the target stays untouched.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ::close(fd);
            ::unlink(temp.c_str());
            return false;
        }
        done += static_cast<size_t>(n);
    }
    // The data is flushed before the rename, so the name never points at unflushed bytes.
    // Short-circuiting stops at the first failure, and until the rename succeeds the old file is
    // left as it was.
    if ((shared && ::fchmod(fd, 0644) != 0) || ::fsync(fd) != 0 || ::close(fd) != 0 ||
        ::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    // Syncing the parent folder makes the rename itself survive a crash.
    SyncFolder(fs::path(path).parent_path().string());
    return true;
}

// The rest of an open file appended to text; false on a read error.
bool ReadAll(int fd, std::string& text)
{
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        text.append(chunk, static_cast<size_t>(n));
    }
}

// The whole file into text (empty when the file is missing); false when it cannot be read.
bool ReadWhole(const std::string& path, std::string& text)
{
    text.clear();
    // A missing file counts as success with empty text. RollForward therefore sees an absent
    // registry as differing from the record and writes it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return errno == ENOENT;
    const bool read = ReadAll(fd, text);
    ::close(fd);
    return read;
}

bool Exists(const fs::path& path)
{
    std::error_code ec;
    // symlink_status makes a dangling link count as existing; a status that cannot be read at all
    // counts as absent.
    return fs::exists(fs::symlink_status(path, ec));
}

bool Rename(const fs::path& from, const fs::path& to)
{
    // Both folders are synced so the move is durable at both ends; a shared parent is synced only
    // once.
    if (::rename(from.c_str(), to.c_str()) != 0)
        return false;
    SyncFolder(from.parent_path().string());
    if (from.parent_path() != to.parent_path())
        SyncFolder(to.parent_path().string());
    return true;
}

// What a path names itself, without following a link.
enum class Kind { Missing, Folder, Other };

Kind KindOf(const std::string& path)
{
    struct stat st{};
    // Any lstat error other than ENOENT counts as Other, so a path that cannot be examined blocks
    // changes through CheckWorkFolders, just as a link does.
    if (::lstat(path.c_str(), &st) != 0)
        return errno == ENOENT ? Kind::Missing : Kind::Other;
    return S_ISDIR(st.st_mode) ? Kind::Folder : Kind::Other;
}

// Ends a listing's hold on the registry when a change starts, and makes queries read the registry again
// once the change is over, whichever way it ended.
class ViewRefresh
{
public:
    // Built at the start of each change: it clears the listing hold right away. Its destructor
    // marks the snapshot stale, so the next query reads the registry again even after an early
    // return.
    ViewRefresh(bool& valid, bool& listing) : fValid(valid) { listing = false; }
    ~ViewRefresh() { fValid = false; }
    ViewRefresh(const ViewRefresh&) = delete;
    ViewRefresh& operator=(const ViewRefresh&) = delete;

private:
    bool& fValid;
};

// Whether this user may not open the lock file at all (rather than finding it held).
bool LockRefused(const std::string& lockPath)
{
    // This is the same open the lock makes; if it succeeds, the file is usable, so a failed lock
    // means another holder has it.
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) {
        ::close(fd);
        return false;
    }
    // Only permission errors count as a refusal; any other open error is not treated as one.
    return IsPermissionError(errno);
}

// "<kind>/<name>": a folder of the store's own, never anything else.
bool IsOwnFolder(const std::string& relative, const char* kind)
{
    const std::string prefix = std::string(kind) + "/";
    if (relative.compare(0, prefix.size(), prefix) != 0)
        return false;
    const std::string name = relative.substr(prefix.size());
    // "staging/ab12" passes. "staging/", "staging/..", "staging/a/b" and "trash/x" (checked as
    // staging) fail, so an edited record cannot point a change at folders outside the store's own.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// Folders 0755 and files 0644 under folder, whatever the umask, so that every user can read them.
bool ShareModes(const std::string& folder)
{
    std::error_code ec;
    // The top folder is changed first; a failure there or later returns false at once.
    if (::chmod(folder.c_str(), 0755) != 0)
        return false;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::file_status st = it->symlink_status(ec);
        if (ec)
            return false;
        // Only folders and regular files are changed. Links are skipped so that chmod never
        // follows them to targets elsewhere.
        if (fs::is_directory(st) || fs::is_regular_file(st))
            if (::chmod(it->path().c_str(), fs::is_directory(st) ? 0755 : 0644) != 0)
                return false;
    }
    return !ec;
}

} // namespace

// The constructor touches nothing on disk; the folder may not exist yet.
Store::Store(std::string folder, bool allUsers) : fFolder(std::move(folder)), fAllUsers(allUsers) {}

std::string Store::ExtensionFolder(const std::string& id) const
{
    // The ID is joined unchanged, giving "<folder>/extensions/<id>".
    return (fs::path(fFolder) / "extensions" / id).string();
}

namespace {

// Reads and checks the registry's text. Every entry is checked as a package's manifest is: an edited id
// must not name a folder elsewhere.
std::int32_t ParseRegistry(const std::string& text, std::vector<InstalledExtension>& entries)
{
    // entries is cleared at the start and on every failure, so a caller never gets part of a
    // registry.
    entries.clear();
    try {
        Poco::JSON::Parser parser;
        const Poco::Dynamic::Var parsed = parser.parse(text);
        if (parsed.type() != typeid(Poco::JSON::Object::Ptr))
            return kPlugroveRegistryDamaged;
        Poco::JSON::Object::Ptr root = parsed.extract<Poco::JSON::Object::Ptr>();
        // "extensions" must exist and be an array; an empty array is a valid registry with no
        // extensions.
        if (!root->isArray("extensions"))
            return kPlugroveRegistryDamaged;
        Poco::JSON::Array::Ptr list = root->getArray("extensions");
        std::set<std::string> ids;
        for (unsigned i = 0; list && i < list->size(); ++i) {
            if (!list->isObject(i)) {
                entries.clear();
                return kPlugroveRegistryDamaged;
            }
            Poco::JSON::Object::Ptr item = list->getObject(i);
            InstalledExtension e;
            // All fields are read and checked as one; a repeated id, such as two entries both "a",
            // marks the whole registry damaged instead of keeping the first entry.
            if (!ReadText(*item, "id", e.id, true) || !ReadText(*item, "name", e.name, true) ||
                !ReadText(*item, "version", e.version, true) || !ReadText(*item, "storeName", e.storeName, false) ||
                !ReadTexts(*item, "products", e.products, true) || !ReadFlag(*item, "enabled", e.enabled, true) ||
                !ExtensionFieldsValid(e.id, e.name, e.version, e.storeName, e.products) ||
                !ids.insert(e.id).second) {
                entries.clear();
                return kPlugroveRegistryDamaged;
            }
            entries.push_back(e);
        }
    } catch (const std::exception&) {
        // Poco's parse exceptions derive from std::exception, so malformed JSON ends up here as
        // damage.
        entries.clear();
        return kPlugroveRegistryDamaged;
    }
    return kPlugroveOk;
}

} // namespace

// Always looks at the file on disk; the cached snapshot is reused only when the file's device,
// inode, size and modification time are all unchanged.
const Store::Snapshot* Store::Current(std::int32_t& status) const
{
    status = kPlugroveOk;
    const std::string registry = (fs::path(fFolder) / "registry.json").string();
    const int fd = ::open(registry.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno != ENOENT) {
            fSnapshot.valid = false;
            // A path this user may not enter gives kPlugroveStoreNotWritable, and other open
            // errors give damage; the snapshot is marked stale so the next call tries again.
            status = IsUnusablePathError(errno) ? kPlugroveStoreNotWritable : kPlugroveRegistryDamaged;
            return nullptr;
        }
        // A missing registry gives a valid, empty snapshot marked missing, and that snapshot is
        // reused for as long as the file stays absent.
        if (!fSnapshot.valid || !fSnapshot.missing) {
            fSnapshot = Snapshot();
            fSnapshot.valid = fSnapshot.missing = true;
        }
        return &fSnapshot;
    }
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        fSnapshot.valid = false;
        status = kPlugroveRegistryDamaged;
        return nullptr;
    }
    // The time is in nanoseconds: 12 s and 5 ns give 12000000005. WriteAtomically replaces the
    // file through a rename, so a rewrite gets a new inode even when its size and time match.
    const long long modified = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    if (fSnapshot.valid && !fSnapshot.missing && fSnapshot.device == st.st_dev && fSnapshot.inode == st.st_ino &&
        fSnapshot.size == st.st_size && fSnapshot.modified == modified) {
        ::close(fd);
        return &fSnapshot;
    }
    std::string text;
    const bool read = ReadAll(fd, text);
    ::close(fd);
    if (!read) {
        fSnapshot.valid = false;
        status = kPlugroveRegistryDamaged;
        return nullptr;
    }

    // The new data is parsed into its own snapshot; a parse failure only marks the cached one
    // stale.
    Snapshot fresh;
    status = ParseRegistry(text, fresh.entries);
    if (status < 0) {
        fSnapshot.valid = false;
        return nullptr;
    }
    fresh.valid = true;
    fresh.device = st.st_dev;
    fresh.inode = st.st_ino;
    fresh.size = st.st_size;
    fresh.modified = modified;
    for (std::size_t i = 0; i < fresh.entries.size(); ++i) {
        fresh.byId.emplace(fresh.entries[i].id, i);
        for (const std::string& product : fresh.entries[i].products) {
            // byProduct maps each product name to entry positions in registry order.
            std::vector<std::size_t>& list = fresh.byProduct[product];
            if (list.empty() || list.back() != i) // a product named twice lists the entry once
                list.push_back(i);
        }
    }
    fSnapshot = std::move(fresh);
    return &fSnapshot;
}

const Store::Snapshot* Store::View(std::int32_t& status) const
{
    status = kPlugroveOk;
    // While a listing holds a valid snapshot, queries use it without touching disk, so one listing
    // sees one registry. Otherwise each query checks the file again.
    return fListing && fSnapshot.valid ? &fSnapshot : Current(status);
}

void Store::BeginListing() const
{
    if (fListing)
        return;
    std::int32_t status;
    Current(status); // a registry that cannot be read is read again by each query, which fails
    // The hold is set even when the read failed; View then falls through to Current because the
    // snapshot is not valid.
    fListing = true;
}

// Used by changes: it reads the file on disk and ignores any listing hold.
std::int32_t Store::LoadCurrent(std::vector<InstalledExtension>& entries) const
{
    std::int32_t status;
    const Snapshot* snapshot = Current(status);
    // When the read fails, entries is emptied and the failing status is returned.
    entries = snapshot ? snapshot->entries : std::vector<InstalledExtension>();
    return status;
}

std::int32_t Store::Load(std::vector<InstalledExtension>& entries) const
{
    std::int32_t status;
    const Snapshot* snapshot = View(status);
    entries = snapshot ? snapshot->entries : std::vector<InstalledExtension>();
    return status;
}

std::int32_t Store::Find(const std::string& id, InstalledExtension& found) const
{
    std::int32_t status;
    const Snapshot* snapshot = View(status);
    if (!snapshot)
        return status;
    const auto it = snapshot->byId.find(id);
    // An ID the registry does not hold gives kPlugroveExtensionNotFound, but a registry that
    // cannot be read gives its own status first.
    if (it == snapshot->byId.end())
        return kPlugroveExtensionNotFound;
    found = snapshot->entries[it->second];
    return kPlugroveOk;
}

std::int32_t Store::IdsOfProduct(const std::string& product, std::vector<std::string>& ids) const
{
    ids.clear();
    std::int32_t status;
    const Snapshot* snapshot = View(status);
    if (!snapshot)
        return status;
    const auto it = snapshot->byProduct.find(product);
    if (it != snapshot->byProduct.end())
        for (std::size_t i : it->second)
            ids.push_back(snapshot->entries[i].id);
    return kPlugroveOk;
}

std::string Store::Serialize(const std::vector<InstalledExtension>& entries)
{
    // Keys keep a fixed order, with a two-space indent and a final newline. Recovery compares
    // registry text byte for byte, so the text written must be exactly the intent's text.
    Poco::JSON::Object root(Poco::JSON_PRESERVE_KEY_ORDER);
    Poco::JSON::Array::Ptr list = new Poco::JSON::Array;
    for (const InstalledExtension& e : entries) {
        Poco::JSON::Object::Ptr item = new Poco::JSON::Object(Poco::JSON_PRESERVE_KEY_ORDER);
        item->set("id", e.id);
        item->set("name", e.name);
        item->set("version", e.version);
        item->set("storeName", e.storeName);
        Poco::JSON::Array::Ptr products = new Poco::JSON::Array;
        for (const std::string& p : e.products)
            products->add(p);
        item->set("products", products);
        item->set("enabled", e.enabled);
        list->add(item);
    }
    root.set("extensions", list);
    std::ostringstream out;
    root.stringify(out, 2);
    out << '\n';
    return out.str();
}

std::int32_t Store::WriteRegistry(const std::string& text) const
{
    // A store for all users gets mode 0644 exactly; any other store gets 0644 less the umask.
    return WriteAtomically(Path(kRegistryFile), text, fAllUsers) ? kPlugroveOk : kPlugroveStoreWriteFailed;
}

std::string Store::Path(const std::string& relative) const
{
    return (fs::path(fFolder) / relative).string();
}

std::string Store::MakeTempFolder(const char* kind, std::int32_t& status) const
{
    // The status starts as a failure, so every early return below leaves a matching status.
    status = kPlugroveStoreWriteFailed;
    const bool created = ::mkdir(Path(kind).c_str(), 0777) == 0;
    if (!created && errno != EEXIST) {
        if (IsPermissionError(errno))
            status = kPlugroveStoreNotWritable;
        return {};
    }
    // Run after the parent exists, so that "staging" and "trash" are confirmed to be real folders
    // before any child is made inside them.
    if ((status = CheckWorkFolders(nullptr)) < 0)
        return {};
    status = kPlugroveStoreWriteFailed;
    // Only a folder created just now is given 0755; a folder that already existed keeps its mode.
    if (created && fAllUsers && ::chmod(Path(kind).c_str(), 0755) != 0)
        return {};
    static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::random_device device;
    // The seed mixes two random_device draws with the process ID.
    std::mt19937_64 random((std::uint64_t(device()) << 32) ^ device() ^ std::uint64_t(::getpid()));
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = std::string(kind) + "/";
        // Twelve characters from the 36 digits follow the prefix, for example "trash/" and then
        // twelve letters or digits.
        for (int i = 0; i < 12; ++i)
            name += kDigits[random() % 36];
        // mkdir is atomic, so EEXIST only means the name is taken and another name is tried, up to
        // 100 times; any other error stops.
        if (::mkdir(Path(name).c_str(), 0777) == 0) {
            if (fAllUsers && ::chmod(Path(name).c_str(), 0755) != 0) {
                ::rmdir(Path(name).c_str());
                return {};
            }
            status = kPlugroveOk;
            return name;
        }
        if (errno != EEXIST) {
            if (IsPermissionError(errno))
                status = kPlugroveStoreNotWritable;
            return {};
        }
    }
    // If all 100 names were taken, the status stays kPlugroveStoreWriteFailed.
    return {};
}

std::int32_t Store::TakeLock(platform::NamedMutex& lock, int timeoutMs) const
{
    if (lock.Lock(timeoutMs))
        return kPlugroveOk;
    // The lock also fails when its file cannot be opened: tell a store this user may not change from a
    // busy one.
    const int fd = ::open(lock.Path().c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) {
        ::close(fd);
        return kPlugroveStoreBusy;
    }
    // Other open errors, such as a missing store folder, give kPlugroveStoreWriteFailed.
    return IsPermissionError(errno) ? kPlugroveStoreNotWritable : kPlugroveStoreWriteFailed;
}

std::int32_t Store::CheckWorkFolders(const Intent* intent) const
{
    // "staging" and "trash" are always checked; with a record, the subfolders it names are checked
    // as well.
    std::vector<std::string> folders{"staging", "trash"};
    if (intent) {
        if (!intent->staging.empty())
            folders.push_back(intent->staging);
        folders.push_back(intent->trash);
    }
    for (const std::string& folder : folders)
        if (KindOf(Path(folder)) == Kind::Other) {
            Journal(2, "the store " + JournalValue(fFolder) + " holds " + JournalValue(folder) +
                           " as a link or a file where its own folder belongs: no change is made");
            return kPlugroveStoreFolderUnsafe;
        }
    return kPlugroveOk;
}

bool Store::ChangePending(std::string& id) const
{
    // Returns true whenever something exists at the record's path, even if it cannot be read; id
    // is filled in only when the record was read.
    id.clear();
    struct stat st{};
    if (::lstat(Path(kIntentFile).c_str(), &st) != 0)
        return false; // none, or a store this user may not look into
    Intent intent;
    bool found = false;
    if (ReadIntent(intent, found) == kPlugroveOk && found)
        id = intent.id;
    return true;
}

std::int32_t Store::ReadIntent(Intent& intent, bool& found) const
{
    found = false;
    const std::string path = Path(kIntentFile);
    struct stat st{};
    // lstat makes a link at "change.json" count as not regular, so it is reported as damage.
    if (::lstat(path.c_str(), &st) != 0)
        return errno == ENOENT ? kPlugroveOk : kPlugroveRegistryDamaged;
    // found is set before the checks, so callers learn that a record exists even when it is
    // damaged.
    found = true;
    if (!S_ISREG(st.st_mode))
        return kPlugroveRegistryDamaged;
    try {
        Poco::JSON::Parser parser;
        std::string text;
        if (!ReadWhole(path, text))
            return kPlugroveRegistryDamaged;
        const Poco::Dynamic::Var parsed = parser.parse(text);
        if (parsed.type() != typeid(Poco::JSON::Object::Ptr))
            return kPlugroveRegistryDamaged;
        Poco::JSON::Object::Ptr root = parsed.extract<Poco::JSON::Object::Ptr>();
        if (!ReadText(*root, "id", intent.id, true) || !ReadText(*root, "staging", intent.staging, true) ||
            !ReadText(*root, "trash", intent.trash, true) || !ReadText(*root, "registry", intent.registry, true))
            return kPlugroveRegistryDamaged;
    } catch (const std::exception&) {
        return kPlugroveRegistryDamaged;
    }
    std::vector<InstalledExtension> entries;
    // Checks everything recovery will act on. The ID must be valid. Staging may be empty, as for a
    // removal, but otherwise must be one of the store's own folders, and so must trash. The
    // registry text must itself parse as a registry.
    if (!IsValidIdentifier(intent.id) || (!intent.staging.empty() && !IsOwnFolder(intent.staging, "staging")) ||
        !IsOwnFolder(intent.trash, "trash") || ParseRegistry(intent.registry, entries) != kPlugroveOk)
        return kPlugroveRegistryDamaged;
    return kPlugroveOk;
}

std::int32_t Store::WriteIntent(const Intent& intent) const
{
    Poco::JSON::Object root(Poco::JSON_PRESERVE_KEY_ORDER);
    root.set("id", intent.id);
    root.set("staging", intent.staging);
    root.set("trash", intent.trash);
    root.set("registry", intent.registry);
    std::ostringstream out;
    // No indent is used here; the round trip below checks that the embedded registry text survives
    // escaping.
    root.stringify(out);
    out << '\n';
    // Recovery compares the registry with this text byte for byte: it must read back unchanged.
    try {
        Poco::JSON::Parser parser;
        const Poco::JSON::Object::Ptr back = parser.parse(out.str()).extract<Poco::JSON::Object::Ptr>();
        if (back->getValue<std::string>("registry") != intent.registry)
            return kPlugroveStoreWriteFailed;
    } catch (const std::exception&) {
        return kPlugroveStoreWriteFailed;
    }
    return WriteAtomically(Path(kIntentFile), out.str(), fAllUsers) ? kPlugroveOk : kPlugroveStoreWriteFailed;
}

// The change is committed: the new payload goes into place (when the kill came before its rename), then
// the old one and the record of the change are deleted.
std::int32_t Store::RollForward(const Intent& intent) const
{
    const fs::path target = ExtensionFolder(intent.id);
    const fs::path old = fs::path(Path(intent.trash)) / "old";
    const bool install = !intent.staging.empty();
    // If staging still exists, the new payload was not moved yet. If staging is gone during an
    // install, the move already happened and only the registry is left. A removal moves the old
    // folder only if it is still in place.
    if (!install || Exists(Path(intent.staging))) {
        if (Exists(target)) {
            // An existing "old" is never overwritten: the change fails and the record stays for
            // the next recovery.
            if (Exists(old) || !Rename(target, old))
                return kPlugroveStoreWriteFailed;
        }
        if (install && !Rename(Path(intent.staging), target))
            return kPlugroveStoreWriteFailed;
    }
    std::string registry;
    // The registry is rewritten only when it differs from the record's text, and a missing
    // registry counts as differing.
    if ((!ReadWhole(Path(kRegistryFile), registry) || registry != intent.registry) &&
        WriteRegistry(intent.registry) != kPlugroveOk)
        return kPlugroveStoreWriteFailed;
    return Finish(intent);
}

// The change is not committed: the new payload leaves the extension's folder (back into staging) and the
// old one returns from the trash; the registry was never replaced.
std::int32_t Store::RollBack(const Intent& intent) const
{
    const fs::path target = ExtensionFolder(intent.id);
    const fs::path old = fs::path(Path(intent.trash)) / "old";
    // The staging folder is gone only while the new payload is in place: the record outlives every
    // deletion of what it names.
    if (!intent.staging.empty() && !Exists(Path(intent.staging)) && Exists(target)) {
        if (!Rename(target, Path(intent.staging)))
            return kPlugroveStoreWriteFailed;
        Step("undo-new-moved");
    }
    // "old" exists only if the old payload was moved. If the extension folder is still occupied,
    // the change fails rather than overwrite it.
    if (Exists(old)) {
        if (Exists(target) || !Rename(old, target))
            return kPlugroveStoreWriteFailed;
        Step("undo-old-restored");
    }
    return Finish(intent);
}

// Deletes what the change no longer needs. The record goes first: once the folders are in their final
// places nothing must move them again, and what it named is then only left over, which the next recovery
// deletes with the rest of "staging/" and "trash/".
std::int32_t Store::Finish(const Intent& intent) const
{
    // ENOENT is accepted because the record may already be gone, for example when Apply could not
    // write it.
    if (::unlink(Path(kIntentFile).c_str()) != 0 && errno != ENOENT)
        return kPlugroveStoreWriteFailed;
    SyncFolder(fFolder);
    Step("record-removed");
    std::error_code ec;
    // Removal errors are ignored; anything left over is deleted by the next Recover along with the
    // rest of "staging/" and "trash/".
    if (!intent.staging.empty())
        fs::remove_all(Path(intent.staging), ec);
    Step("staging-removed");
    fs::remove_all(Path(intent.trash), ec);
    Step("cleaned");
    return kPlugroveOk;
}

std::int32_t Store::Recover() const
{
    Intent intent;
    bool found = false;
    std::int32_t status = ReadIntent(intent, found);
    // A damaged record stops recovery before anything moves, so a later run can still act on it.
    if (status < 0)
        return status; // what an unreadable record names is kept
    if ((status = CheckWorkFolders(found ? &intent : nullptr)) < 0)
        return status;
    if (found) {
        // The registry's replacement is the commit: it tells which way the change goes.
        std::string registry;
        // If the registry cannot be read, the direction of the change cannot be decided.
        if (!ReadWhole(Path(kRegistryFile), registry))
            return kPlugroveRegistryDamaged;
        // Text equal to the record means the registry was replaced, so the change was committed.
        status = registry == intent.registry ? RollForward(intent) : RollBack(intent);
        if (status < 0)
            return status;
    }
    std::error_code ec;
    // Recover runs only with the lock held, so it can clear every leftover work folder and
    // temporary, including those of other crashed changes.
    fs::remove_all(Path("staging"), ec);
    fs::remove_all(Path("trash"), ec);
    ::unlink(Path(std::string(kRegistryFile) + ".tmp").c_str());
    ::unlink(Path(std::string(kIntentFile) + ".tmp").c_str());
    return kPlugroveOk;
}

std::int32_t Store::Tidy() const
{
    const ViewRefresh refresh(fSnapshot.valid, fListing);
    std::error_code ec;
    // With no store folder there is nothing to recover.
    if (!fs::exists(fFolder, ec))
        return kPlugroveOk;
    platform::NamedMutex lock(Path(".lock"));
    // Lock(0) does not wait; another process holding the lock will finish any pending change
    // itself.
    if (!lock.Lock(0)) {
        // A holder of the lock finishes what it finds; a user who may not take it cannot.
        std::string id;
        // Reports not writable only when a change is pending and this user cannot even open the
        // lock file; a store that is merely busy is no error here.
        return ChangePending(id) && LockRefused(lock.Path()) ? kPlugroveStoreNotWritable : kPlugroveOk;
    }
    return Recover();
}

std::int32_t Store::Apply(const Intent& intent) const
{
    std::int32_t status = WriteIntent(intent);
    // When the record cannot be written, Finish deletes the staging and trash folders made for
    // this change.
    if (status < 0) {
        Finish(intent);
        return status;
    }
    Step("intent");
    const fs::path target = ExtensionFolder(intent.id);
    // The old payload, if there is one, goes to "trash/<name>/old", where RollBack and RollForward
    // both look for it.
    bool done = !Exists(target) || Rename(target, fs::path(Path(intent.trash)) / "old");
    if (done) {
        Step("old-moved");
        // A removal has an empty staging name, so nothing is moved in.
        done = intent.staging.empty() || Rename(Path(intent.staging), target);
    }
    if (done) {
        Step("new-moved");
        // Replacing the registry is the commit; from this point, recovery rolls forward.
        done = WriteRegistry(intent.registry) == kPlugroveOk;
    }
    if (!done) {
        RollBack(intent); // when even that fails, the next start finishes the change
        return kPlugroveStoreWriteFailed;
    }
    Step("registry");
    return Finish(intent);
}

std::int32_t Store::Install(const Package& package, bool keepEnabled)
{
    const Manifest& m = package.GetManifest();
    std::error_code ec;
    // create_directories returns true only when it made something, so permissions are widened only
    // for folders made now, and chmod failures are ignored.
    const bool created = fs::create_directories(fs::path(fFolder) / "extensions", ec);
    if (ec)
        return IsUnusablePathError(ec.value()) ? kPlugroveStoreNotWritable : kPlugroveStoreWriteFailed;
    if (created && fAllUsers)
        for (const std::string& folder : {fFolder, Path("extensions")})
            ::chmod(folder.c_str(), 0755);
    const ViewRefresh refresh(fSnapshot.valid, fListing);
    platform::NamedMutex lock(Path(".lock"));
    std::int32_t status = TakeLock(lock, kLockTimeoutMs);
    // Recover runs before the registry is read, so an interrupted change is settled first.
    if (status < 0 || (status = Recover()) < 0)
        return status;

    std::vector<InstalledExtension> entries;
    status = LoadCurrent(entries);
    if (status < 0)
        return status;
    auto existing = std::find_if(entries.begin(), entries.end(),
                                 [&](const InstalledExtension& e) { return e.id == m.id; });
    // An installed "2.0" refuses a package "1.5". An equal version installs again and returns
    // kPlugroveReplaced.
    if (existing != entries.end() && CompareVersions(existing->version, m.version) > 0)
        return kPlugroveNewerInstalled;
    const bool sameVersion = existing != entries.end() && CompareVersions(existing->version, m.version) == 0;

    Intent intent;
    intent.id = m.id;
    intent.staging = MakeTempFolder("staging", status);
    if (intent.staging.empty())
        return status;
    // ExtractTo needs an empty folder that exists, which MakeTempFolder has just created.
    status = package.ExtractTo(Path(intent.staging));
    // For a store shared by all users, the extracted payload is made readable by every user.
    if (status >= 0 && fAllUsers && !ShareModes(Path(intent.staging)))
        status = kPlugroveStoreWriteFailed;
    if (status >= 0)
        intent.trash = MakeTempFolder("trash", status);
    // Only staging needs removing here; trash either was not made yet or failed to be made.
    if (status < 0) {
        fs::remove_all(Path(intent.staging), ec);
        return status;
    }
    Step("extracted");

    InstalledExtension entry;
    entry.id = m.id;
    entry.name = m.name;
    entry.version = m.version;
    entry.storeName = m.storeName;
    entry.products = m.products;
    // With keepEnabled, an update keeps the old enabled state; a first install, or a call without
    // keepEnabled, comes out enabled.
    entry.enabled = (keepEnabled && existing != entries.end()) ? existing->enabled : true;
    if (existing != entries.end())
        *existing = entry;
    else
        entries.push_back(entry);
    // The record carries the whole registry after the change, so recovery can both detect the
    // commit and complete it.
    intent.registry = Serialize(entries);
    status = Apply(intent);
    if (status < 0)
        return status;
    return sameVersion ? kPlugroveReplaced : kPlugroveOk;
}

std::int32_t Store::Remove(const std::string& id)
{
    std::error_code ec;
    // With no store folder, no extension can be installed in it.
    if (!fs::exists(fFolder, ec))
        return kPlugroveExtensionNotFound;
    const ViewRefresh refresh(fSnapshot.valid, fListing);
    platform::NamedMutex lock(Path(".lock"));
    std::int32_t status = TakeLock(lock, kLockTimeoutMs);
    if (status < 0 || (status = Recover()) < 0)
        return status;
    std::vector<InstalledExtension> entries;
    status = LoadCurrent(entries);
    if (status < 0)
        return status;
    auto it = std::find_if(entries.begin(), entries.end(), [&](const InstalledExtension& e) { return e.id == id; });
    if (it == entries.end())
        return kPlugroveExtensionNotFound;
    entries.erase(it);

    Intent intent;
    intent.id = id;
    // A removal has no staging folder; Apply only moves the old payload into this trash folder.
    intent.trash = MakeTempFolder("trash", status);
    if (intent.trash.empty())
        return status;
    intent.registry = Serialize(entries);
    return Apply(intent);
}

std::int32_t Store::SetEnabled(const std::string& id, bool enabled)
{
    std::error_code ec;
    if (!fs::exists(fFolder, ec))
        return kPlugroveExtensionNotFound;
    const ViewRefresh refresh(fSnapshot.valid, fListing);
    platform::NamedMutex lock(Path(".lock"));
    std::int32_t status = TakeLock(lock, kLockTimeoutMs);
    if (status < 0 || (status = Recover()) < 0)
        return status;
    std::vector<InstalledExtension> entries;
    status = LoadCurrent(entries);
    if (status < 0)
        return status;
    auto it = std::find_if(entries.begin(), entries.end(), [&](const InstalledExtension& e) { return e.id == id; });
    if (it == entries.end())
        return kPlugroveExtensionNotFound;
    it->enabled = enabled;
    // Only the registry changes and no folders move, so a single atomic rewrite is enough and no
    // record is written.
    return WriteRegistry(Serialize(entries));
}

} // namespace plugrove
