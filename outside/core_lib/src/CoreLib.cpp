// The library's entry points: the session, handles, installs, removals, listings and credentials.
#include "PlugroveCoreLib.h"

#include "JournalText.h"
#include "Package.h"
#include "Session.h"
#include "StoreFolders.h"
#include "TextChecks.h"
#include "Version.h"

#include <Poco/DateTime.h>
#include <Poco/DateTimeFormatter.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace plugrove;

namespace plugrove {

Session& TheSession()
{
    // One session for the whole process, made on first use; every entry point works on it.
    static Session session;
    return session;
}

void Journal(int level, const std::string& message)
{
    // Levels are 0, 1 and 2 (DEBUG, INFO, WARN) and index kNames, so a level outside that range
    // must never reach here. A line is kept only when its level is at least the threshold set by
    // PlugroveSetLoggingLevel.
    if (level < TheSession().journalThreshold)
        return;
    static const char* const kNames[] = {"DEBUG", "INFO", "WARN"};
    const std::string path = JournalFile();
    std::error_code ec;
    // Errors are ignored; if the folder still cannot be made, the open below fails and the line is
    // dropped.
    fs::create_directories(fs::path(path).parent_path(), ec);
    const std::string line = Poco::DateTimeFormatter::format(Poco::DateTime(), "%Y-%m-%d %H:%M:%S.%i") + " " +
                             kNames[level] + " " + OneJournalLine(message) + "\n";
    // Only ever the user's own regular file, never through a link.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0)
        return;
    struct stat st{};
    // The line is written only to a regular file owned by the effective user; anything else is
    // closed and the line dropped silently.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        ::close(fd);
        return;
    }
    // One write with O_APPEND, so each line lands whole at the end; a short or failed write is not
    // retried.
    ssize_t written = ::write(fd, line.data(), line.size());
    (void)written;
    ::close(fd);
}

} // namespace plugrove

namespace {

Session& S()
{
    return TheSession();
}

bool ContextIs(const void* context, int offset)
{
    // The context must be exactly the address of its part inside the block given to PlugroveInit;
    // an install call must pass base + 12. Before init the stored context is null, so every
    // context is refused.
    return S().context && context == S().context + offset;
}

void MarkContext(int offset, std::int32_t status)
{
    // memcpy places the status at the offset regardless of the caller block's alignment.
    std::memcpy(S().context + offset, &status, sizeof status);
}

std::int32_t HandleOf(bool allUsers, const std::string& id)
{
    auto& handles = S().handles;
    // The key is "0" or "1" for the store followed by the id, so one id in both stores gets two
    // handles. A new key gets the handles count after the push, so handles start at 1. The first
    // id seen in the per-user store becomes 1, and the same id for all users then becomes 2. A
    // handle is never reused before PlugroveTerminate clears both tables.
    const auto known = S().handleOf.emplace((allUsers ? "1" : "0") + id, 0);
    if (known.second) {
        handles.emplace_back(allUsers, id);
        known.first->second = static_cast<std::int32_t>(handles.size());
    }
    return known.first->second;
}

Store& StoreOf(bool allUsers)
{
    return allUsers ? S().commonStore : S().userStore;
}

// A listing (a count of products or of a product's extensions, then the lists and the reads by handle that
// follow) sees the registries as they were at its first count, whatever other processes change meanwhile, so
// that every extension is listed whole or not at all. It lasts until a call that looks an extension up by
// name, changes a store or checks for updates.
void BeginListing()
{
    for (const Store* store : {&S().userStore, &S().commonStore})
        store->BeginListing();
}

void EndListing()
{
    for (const Store* store : {&S().userStore, &S().commonStore})
        store->EndListing();
}

// Looks the handle up in its store as the store is now.
std::int32_t Resolve(std::int32_t handle, InstalledExtension& found, bool& allUsers)
{
    // Valid handles run from 1 to the number handed out; handle n names entry n−1.
    if (handle <= 0 || static_cast<size_t>(handle) > S().handles.size())
        return kPlugroveInvalidHandle;
    allUsers = S().handles[handle - 1].first;
    const std::string& id = S().handles[handle - 1].second;
    return StoreOf(allUsers).Find(id, found);
}

const Product* ProductByDisplayName(const char* displayName)
{
    const auto it = S().productsByDisplayName.find(displayName);
    // The pointer is into products, which is replaced only by the next successful init.
    return it == S().productsByDisplayName.end() ? nullptr : &S().products[it->second];
}

// The extensions of a product: the per-user store's first, then those for all users, each in install order.
std::int32_t ExtensionsOf(const Product& product, std::vector<std::int32_t>& handles)
{
    handles.clear();
    std::vector<std::string> ids;
    // Listing also hands out handles, so every extension listed can be read by handle afterwards.
    // A failure of either store ends the listing with its status.
    for (bool allUsers : {false, true}) {
        const std::int32_t status = StoreOf(allUsers).IdsOfProduct(product.name, ids);
        if (status < 0)
            return status;
        for (const std::string& id : ids)
            handles.push_back(HandleOf(allUsers, id));
    }
    return kPlugroveOk;
}

void CopyText(char* target, size_t size, const std::string& text)
{
    // Zero-fills the whole buffer and copies at most size − 1 bytes, so the text is always
    // terminated and long text is cut. A 70-character name in a 64-byte buffer keeps 63
    // characters.
    std::memset(target, 0, size);
    std::memcpy(target, text.data(), std::min(text.size(), size - 1));
}

std::int32_t GetText(std::int32_t handle, std::uint32_t size, char* buffer, std::uint32_t* outSize, bool name)
{
    if (!S().initialised)
        return kPlugroveNotInitialized;
    if (!outSize)
        return kPlugroveInvalidArgument;
    InstalledExtension e;
    bool allUsers = false;
    std::int32_t status = Resolve(handle, e, allUsers);
    if (status < 0)
        return status;
    const std::string& text = name ? e.name : e.version;
    *outSize = static_cast<std::uint32_t>(text.size() + 1);
    if (!buffer)
        return kPlugroveOk;
    if (size < text.size() + 1)
        return kPlugroveBufferTooSmall;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return kPlugroveOk;
}

bool ProductInstalled(const Manifest& m)
{
    // Any one of the manifest's products that the product data knows is enough.
    for (const std::string& name : m.products)
        if (S().productsByName.count(name))
            return true;
    return false;
}

std::int32_t Install(const char* path, bool allUsers, std::int32_t* handle)
{
    // An install changes a store, so any listing in progress ends first.
    EndListing();
    Package package;
    std::int32_t status = package.Open(path, S().Rules());
    if (status >= 0) {
        const Manifest& m = package.GetManifest();
        // The checks run in this order and the first that fails decides the status; the store is
        // touched only when all of them pass.
        if (!ProductInstalled(m))
            status = kPlugroveNoCompatibleProduct;
        else if (allUsers && !m.allUsers)
            status = kPlugroveNotForAllUsers;
        else if (m.encrypted && S().skipEncrypted)
            status = kPlugroveEncryptedSkipped;
        else if (m.licensed && !IsSignInFreeKind(package.Kind()) && !S().credentialsAccepted)
            status = kPlugroveSignInRequired;
        else
            status = StoreOf(allUsers).Install(package, false);
        // Only PlugroveInstallExtension passes a handle; the install for all users passes null and
        // gets none.
        if (status >= 0 && handle)
            *handle = HandleOf(allUsers, m.id);
    }
    // Failures are journalled as warnings and successes as info, so either can be filtered by the
    // logging level.
    Journal(status < 0 ? 2 : 1, std::string(allUsers ? "install for all users" : "install") +
                                    (S().fromDirectory ? " from folder " : " ") + JournalValue(path) + ": " +
                                    PlugroveGetMessage(status));
    return status;
}

void WaitForCheck()
{
    // After a join the thread is no longer joinable, so later calls return at once.
    if (S().checker.joinable())
        S().checker.join();
}

// Reads every package of the updates folder and keeps, for each installed extension, the newest package
// that is newer than it.
void CheckUpdates(std::vector<Store> stores, std::string folder, PackageRules rules)
{
    std::vector<FoundUpdate> found;
    std::error_code ec;
    std::vector<std::pair<std::string, Manifest>> packages;
    // An unreadable or missing folder ends the scan quietly with no packages, so the check finds
    // no updates.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        Package package;
        if (package.Open(it->path().string(), rules) == kPlugroveOk)
            packages.emplace_back(it->path().string(), package.GetManifest());
    }
    // Sorted by path so that, among packages of equal version, the first path wins, because a
    // later one must be strictly newer. With 1.0 installed and packages a 2.0, b 1.5 and c 2.0, a
    // is taken, b is not newer than 2.0, and c only equals it, so a stays.
    std::sort(packages.begin(), packages.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const Store& store : stores) {
        std::vector<InstalledExtension> entries;
        // A store that cannot be loaded is skipped; the other store's updates are still found.
        if (store.Load(entries) < 0)
            continue;
        for (const InstalledExtension& e : entries) {
            FoundUpdate best;
            for (const auto& [path, m] : packages)
                if (m.id == e.id && CompareVersions(m.version, best.version.empty() ? e.version : best.version) > 0) {
                    best.version = m.version;
                    best.packagePath = path;
                }
            if (best.version.empty())
                continue;
            best.allUsers = store.AllUsers();
            best.id = e.id;
            best.name = e.name;
            best.installedVersion = e.version;
            best.products = e.products;
            found.push_back(best);
        }
    }
    // The results and checkDone are published together under the lock that the readers take.
    std::lock_guard<std::mutex> guard(S().updatesLock);
    S().updates = std::move(found);
    S().checkDone = true;
}

std::int32_t FindUpdate(std::int32_t handle, FoundUpdate& update)
{
    if (!S().checkDone)
        return kPlugroveUpdateCheckNotRun;
    InstalledExtension e;
    bool allUsers = false;
    std::int32_t status = Resolve(handle, e, allUsers);
    if (status < 0)
        return status;
    std::lock_guard<std::mutex> guard(S().updatesLock);
    // An update matches only in the handle's own store, so the same id in the other store does not
    // count.
    for (const FoundUpdate& u : S().updates)
        if (u.allUsers == allUsers && u.id == e.id) {
            update = u;
            return kPlugroveOk;
        }
    return kPlugroveNoUpdate;
}

void FillUpdateInfo(const FoundUpdate& u, PlugroveUpdateInfo& record)
{
    std::memset(&record, 0, sizeof record);
    // May hand out a new handle when the extension has none yet.
    record.handle = HandleOf(u.allUsers, u.id);
    record.allUsers = u.allUsers ? 1 : 0;
    CopyText(record.name, sizeof record.name, u.name);
    CopyText(record.version, sizeof record.version, u.version);
    CopyText(record.id, sizeof record.id, u.id);
    CopyText(record.installedVersion, sizeof record.installedVersion, u.installedVersion);
    CopyText(record.packagePath, sizeof record.packagePath, u.packagePath);
}

std::vector<FoundUpdate> UpdatesOfProduct(const std::string& productName)
{
    std::vector<FoundUpdate> result;
    // A copy is made under the lock so callers read it without holding the lock.
    std::lock_guard<std::mutex> guard(S().updatesLock);
    for (const FoundUpdate& u : S().updates)
        if (std::find(u.products.begin(), u.products.end(), productName) != u.products.end())
            result.push_back(u);
    return result;
}

bool KnownProductName(const char* name)
{
    return S().productsByName.count(name) != 0;
}

bool ValidLocale(const std::string& locale)
{
    // An empty locale is accepted and becomes "en_US" in PlugroveInit; otherwise only two
    // lower-case letters, "_" and two upper-case letters pass. "de_DE" passes, while "de-DE" and
    // "DE_de" fail.
    if (locale.empty())
        return true;
    auto lower = [](char c) { return c >= 'a' && c <= 'z'; };
    auto upper = [](char c) { return c >= 'A' && c <= 'Z'; };
    return locale.size() == 5 && lower(locale[0]) && lower(locale[1]) && locale[2] == '_' && upper(locale[3]) &&
           upper(locale[4]);
}

/// An install under the install context, which is marked with the result.
std::int32_t InstallInContext(const char* path, void* context, bool allUsers, std::int32_t* handle)
{
    // A wrong context returns before anything is installed or marked.
    if (!ContextIs(context, kPlugroveInstallContext))
        return kPlugroveInvalidContext;
    const std::int32_t status = Install(path, allUsers, handle);
    MarkContext(kPlugroveInstallContext, status);
    return status;
}

/// A change to the installed extension of a handle under the context at `offset`: resolves the handle,
/// makes the change(extension, allUsers), marks the context with the result and journals it as
/// "<verb> <id>: <message>".
template <class Change>
std::int32_t ChangeExtension(std::int32_t handle, void* context, int offset, const char* verb, Change change)
{
    // The context is checked first; a wrong context is neither marked nor journalled.
    if (!ContextIs(context, offset))
        return kPlugroveInvalidContext;
    EndListing();
    InstalledExtension e;
    bool allUsers = false;
    std::int32_t status = Resolve(handle, e, allUsers);
    if (status >= 0)
        status = change(e, allUsers);
    MarkContext(offset, status);
    // When the handle cannot be resolved, e.id stays empty and the line names the handle number.
    Journal(status < 0 ? 2 : 1, std::string(verb) + " " + (e.id.empty() ? std::to_string(handle) : e.id) + ": " +
                                    PlugroveGetMessage(status));
    return status;
}

/// Where the reason of a refused init goes besides the journal: refusals that come from the machine (a
/// setting, the product data) are also written on standard error, as the console shows only the status.
enum class InitRefusal { JournalOnly, AlsoOnStandardError };

/// The status's message and a value from outside: `<message>: "<value>"`.
std::string WithValue(std::int32_t status, const std::string& value)
{
    return std::string(PlugroveGetMessage(status)) + ": \"" + JournalValue(value) + "\"";
}

/// Refuses the init with the status; the line, which says why, goes to the journal.
std::int32_t RefuseInit(std::int32_t status, const std::string& line, InitRefusal where)
{
    if (where == InitRefusal::AlsoOnStandardError)
        std::fprintf(stderr, "%s\n", line.c_str());
    Journal(2, "init refused: " + line);
    return status;
}

} // namespace

// Returns kPlugroveNotInitialized from the calling entry point.
#define PLUGROVE_REQUIRE_INIT()                                                                                        \
    if (!S().initialised)                                                                                              \
    return kPlugroveNotInitialized

extern "C" {

PLUGROVE_API int32_t PlugroveInit(const char* locale, const char* family, const char* callerName,
                                  const char* callerVersion, void* context)
{
    // A second init does not reset anything; the caller must terminate first.
    if (S().initialised)
        return kPlugroveAlreadyInitialized;
    // The locale may be empty, but family, caller name and caller version must not be.
    if (!locale || !family || !*family || !callerName || !*callerName || !callerVersion || !*callerVersion ||
        !context)
        return kPlugroveInvalidArgument;
    if (!ValidLocale(locale))
        return RefuseInit(kPlugroveInvalidLocale, WithValue(kPlugroveInvalidLocale, locale) + " (it takes the form de_DE)",
                          InitRefusal::JournalOnly);
    std::uint64_t maxExtractedBytes = 0;
    if (!MaxExtractedBytesSetting(maxExtractedBytes)) {
        // A bad limit refuses every command rather than falling back to the default.
        const char* value = std::getenv("PLUGROVE_MAX_EXTRACTED_BYTES");
        return RefuseInit(kPlugroveBadSetting, WithValue(kPlugroveBadSetting, value ? value : ""),
                          InitRefusal::AlsoOnStandardError);
    }
    std::vector<Product> products;
    std::string reason;
    const std::string productsFile = ProductsFile();
    std::int32_t status = LoadProducts(productsFile, products, reason);
    if (status < 0)
        return RefuseInit(status, "The product data \"" + JournalValue(productsFile) + "\" " + JournalValue(reason),
                          InitRefusal::AlsoOnStandardError);
    // Every refusal above returns before the session is touched, so a refused init leaves the
    // previous state as it was.
    Session& s = S();
    s.products = std::move(products);
    s.productsByDisplayName.clear();
    s.productsByName.clear();
    // emplace keeps the first product when two share a display name or a name, so lookups find the
    // earlier one.
    for (std::size_t i = 0; i < s.products.size(); ++i) {
        s.productsByDisplayName.emplace(s.products[i].displayName, i);
        s.productsByName.emplace(s.products[i].name, i);
    }
    s.locale = *locale ? locale : "en_US";
    s.family = family;
    s.callerName = callerName;
    s.callerVersion = callerVersion;
    // Only the pointer is kept; the caller's block must stay valid until terminate, since later
    // calls compare against it and write statuses into it.
    s.context = static_cast<unsigned char*>(context);
    s.maxExtractedBytes = maxExtractedBytes;
    s.userStore = Store(UserStoreFolder(), false);
    s.commonStore = Store(CommonStoreFolder(), true);
    // Set before tidying, and a failed tidy only writes to the journal and standard error; init
    // still succeeds.
    s.initialised = true;
    for (const Store* store : {&s.userStore, &s.commonStore}) {
        const std::int32_t tidied = store->Tidy();
        std::string id;
        if (tidied < 0 && store->ChangePending(id)) {
            // Listings show the registry, which holds the state the change goes back or forward to, while
            // the extension's folder may be away until the change is finished: say so.
            const std::string line = "A change of " + (id.empty() ? std::string("an extension") : id) +
                                     (store->AllUsers() ? " for all users" : " for this user") +
                                     " is pending and its folder may be missing: " + PlugroveGetMessage(tidied);
            std::fprintf(stderr, "%s\n", line.c_str());
            Journal(2, line + " (" + JournalValue(store->Folder()) + ")");
        } else if (tidied < 0) {
            Journal(2, "the store " + JournalValue(store->Folder()) + " was not tidied: " + PlugroveGetMessage(tidied));
        }
    }
    Journal(0, "init by " + JournalValue(s.callerName) + " " + JournalValue(s.callerVersion) + ", locale " +
                   s.locale);
    return kPlugroveOk;
}

PLUGROVE_API int32_t PlugroveTerminate(void)
{
    // Terminating without init is not an error.
    if (!S().initialised)
        return kPlugroveOk;
    // The checker thread is joined before the session is cleared, so its final write cannot land
    // in a cleared session.
    WaitForCheck();
    EndListing();
    Journal(0, "terminate");
    Session& s = S();
    s.initialised = false;
    s.context = nullptr;
    // Handles are forgotten, so a handle from before terminate is invalid or names another
    // extension after the next init. The logging level, the skip-encrypted and the from-folder
    // flags keep their values.
    s.handles.clear();
    s.handleOf.clear();
    s.credentialsAccepted = false;
    s.checkStarted = s.checkDone = false;
    s.updates.clear();
    return kPlugroveOk;
}

PLUGROVE_API int32_t PlugroveInstallExtension(const char* path, void* context, int32_t* handle)
{
    PLUGROVE_REQUIRE_INIT();
    if (!path || !handle)
        return kPlugroveInvalidArgument;
    return InstallInContext(path, context, false, handle);
}

PLUGROVE_API int32_t PlugroveInstallExtensionForAll(const char* path, void* context)
{
    PLUGROVE_REQUIRE_INIT();
    if (!path)
        return kPlugroveInvalidArgument;
    return InstallInContext(path, context, true, nullptr);
}

PLUGROVE_API int32_t PlugroveGetExtensionHandleByName(const char* name, int32_t* handle)
{
    PLUGROVE_REQUIRE_INIT();
    if (!name || !handle)
        return kPlugroveInvalidArgument;
    EndListing();
    // The per-user store is searched first, and the first extension with that exact name wins; a
    // load failure of the per-user store returns before the store for all users is searched.
    for (bool allUsers : {false, true}) {
        std::vector<InstalledExtension> entries;
        std::int32_t status = StoreOf(allUsers).Load(entries);
        if (status < 0)
            return status;
        for (const InstalledExtension& e : entries)
            if (e.name == name) {
                *handle = HandleOf(allUsers, e.id);
                return kPlugroveOk;
            }
    }
    return kPlugroveExtensionNotFound;
}

PLUGROVE_API int32_t PlugroveRemoveExtension(int32_t handle, void* context)
{
    PLUGROVE_REQUIRE_INIT();
    return ChangeExtension(handle, context, kPlugroveRemoveContext, "remove",
                           [](const InstalledExtension& e, bool allUsers) -> std::int32_t {
                               // An extension of the store for all users cannot be removed through
                               // a handle; that needs PlugroveRemoveExtensionForAll with its name.
                               return allUsers ? kPlugroveInstalledForAllUsers : S().userStore.Remove(e.id);
                           });
}

PLUGROVE_API int32_t PlugroveRemoveExtensionForAll(const char* name, void* context)
{
    PLUGROVE_REQUIRE_INIT();
    if (!name)
        return kPlugroveInvalidArgument;
    if (!ContextIs(context, kPlugroveRemoveContext))
        return kPlugroveInvalidContext;
    EndListing();
    std::vector<InstalledExtension> entries;
    std::int32_t status = S().commonStore.Load(entries);
    if (status >= 0) {
        status = kPlugroveExtensionNotFound;
        // Only the first extension of that name is removed; kPlugroveExtensionNotFound stays when
        // none matches.
        for (const InstalledExtension& e : entries)
            if (e.name == name) {
                status = S().commonStore.Remove(e.id);
                break;
            }
    }
    MarkContext(kPlugroveRemoveContext, status);
    Journal(status < 0 ? 2 : 1,
            std::string("remove for all users ") + JournalValue(name) + ": " + PlugroveGetMessage(status));
    return status;
}

static int32_t SetEnabled(int32_t handle, void* context, int offset, bool enabled)
{
    PLUGROVE_REQUIRE_INIT();
    return ChangeExtension(handle, context, offset, enabled ? "enable" : "disable",
                           [enabled](const InstalledExtension& e, bool allUsers) {
                               return StoreOf(allUsers).SetEnabled(e.id, enabled);
                           });
}

PLUGROVE_API int32_t PlugroveEnableExtension(int32_t handle, void* context)
{
    return SetEnabled(handle, context, kPlugroveEnableContext, true);
}

PLUGROVE_API int32_t PlugroveDisableExtension(int32_t handle, void* context)
{
    return SetEnabled(handle, context, kPlugroveDisableContext, false);
}

PLUGROVE_API int32_t PlugroveGetExtensionName(int32_t handle, uint32_t size, char* buffer, uint32_t* outSize)
{
    return GetText(handle, size, buffer, outSize, true);
}

PLUGROVE_API int32_t PlugroveGetExtensionVersion(int32_t handle, uint32_t size, char* buffer, uint32_t* outSize)
{
    return GetText(handle, size, buffer, outSize, false);
}

PLUGROVE_API int32_t PlugroveGetCountOfProduct(uint32_t* count)
{
    PLUGROVE_REQUIRE_INIT();
    if (!count)
        return kPlugroveInvalidArgument;
    // The count starts a listing, so the reads that follow see the registries as they are now.
    BeginListing();
    *count = static_cast<uint32_t>(S().products.size());
    return kPlugroveOk;
}

PLUGROVE_API int32_t PlugroveGetProductsList(uint32_t count, PlugroveProductText* displayNames)
{
    PLUGROVE_REQUIRE_INIT();
    if (count && !displayNames)
        return kPlugroveInvalidArgument;
    // Copies no more than both count and the number of products; entries past the product count
    // are left untouched.
    for (uint32_t i = 0; i < count && i < S().products.size(); ++i)
        CopyText(displayNames[i], kPlugroveProductTextSize, S().products[i].displayName);
    return kPlugroveOk;
}

PLUGROVE_API int32_t PlugroveGetCountOfProductVersions(uint32_t* count, const char* family)
{
    PLUGROVE_REQUIRE_INIT();
    if (!count || !family)
        return kPlugroveInvalidArgument;
    *count = static_cast<uint32_t>(std::count_if(S().products.begin(), S().products.end(),
                                                 [&](const Product& p) { return p.family == family; }));
    return kPlugroveOk;
}

PLUGROVE_API int32_t PlugroveGetProductVersionsList(uint32_t count, PlugroveProductText* displayNames,
                                                    const char* family)
{
    PLUGROVE_REQUIRE_INIT();
    if (!family || (count && !displayNames))
        return kPlugroveInvalidArgument;
    uint32_t i = 0;
    // Same filter and order as PlugroveGetCountOfProductVersions; the family must match exactly.
    for (const Product& p : S().products)
        if (p.family == family && i < count)
            CopyText(displayNames[i++], kPlugroveProductTextSize, p.displayName);
    return kPlugroveOk;
}

PLUGROVE_API int32_t PlugroveGetExtensionCountOfProductByDisplayName(const char* displayName, uint32_t* count)
{
    PLUGROVE_REQUIRE_INIT();
    if (!displayName || !count)
        return kPlugroveInvalidArgument;
    const Product* product = ProductByDisplayName(displayName);
    if (!product)
        return kPlugroveUnknownProduct;
    // An unknown display name is refused before any listing starts.
    BeginListing();
    std::vector<std::int32_t> handles;
    std::int32_t status = ExtensionsOf(*product, handles);
    if (status >= 0)
        *count = static_cast<uint32_t>(handles.size());
    return status;
}

PLUGROVE_API int32_t PlugroveGetExtensionsListOfProductByDisplayName(const char* displayName, uint32_t count,
                                                                     int32_t* handles)
{
    PLUGROVE_REQUIRE_INIT();
    if (!displayName || (count && !handles))
        return kPlugroveInvalidArgument;
    const Product* product = ProductByDisplayName(displayName);
    if (!product)
        return kPlugroveUnknownProduct;
    BeginListing();
    std::vector<std::int32_t> found;
    std::int32_t status = ExtensionsOf(*product, found);
    // The handles come in ExtensionsOf's order; when count is smaller the rest are not returned,
    // and spare entries of the caller's array are untouched.
    for (uint32_t i = 0; status >= 0 && i < count && i < found.size(); ++i)
        handles[i] = found[i];
    return status;
}

PLUGROVE_API int32_t PlugroveGetExtensionStatus(int32_t handle, int32_t* state)
{
    PLUGROVE_REQUIRE_INIT();
    if (!state)
        return kPlugroveInvalidArgument;
    InstalledExtension e;
    bool allUsers = false;
    std::int32_t status = Resolve(handle, e, allUsers);
    if (status >= 0)
        *state = e.enabled ? 1 : 0;
    return status;
}

PLUGROVE_API int32_t PlugroveGetExtensionMetadataStruct(int32_t handle, PlugroveExtensionMetadata* record)
{
    PLUGROVE_REQUIRE_INIT();
    if (!record)
        return kPlugroveInvalidArgument;
    InstalledExtension e;
    bool allUsers = false;
    std::int32_t status = Resolve(handle, e, allUsers);
    if (status < 0)
        return status;
    std::memset(record, 0, sizeof *record);
    record->handle = handle;
    CopyText(record->name, sizeof record->name, e.name);
    CopyText(record->version, sizeof record->version, e.version);
    std::string products;
    // Product names are joined with ";", so {"A","B"} gives "A;B", cut to fit 1,055 characters.
    for (const std::string& p : e.products)
        products += (products.empty() ? "" : ";") + p;
    CopyText(record->productNames, sizeof record->productNames, products);
    record->enabled = e.enabled ? 1 : 0;
    record->allUsers = allUsers ? 1 : 0;
    CopyText(record->installPath, sizeof record->installPath, StoreOf(allUsers).ExtensionFolder(e.id));
    CopyText(record->id, sizeof record->id, e.id);
    CopyText(record->storeName, sizeof record->storeName, e.storeName);
    return kPlugroveOk;
}

PLUGROVE_API int32_t PlugroveGetProductNameByProductDisplayName(const char* displayName, char* productName)
{
    PLUGROVE_REQUIRE_INIT();
    if (!displayName || !productName)
        return kPlugroveInvalidArgument;
    const Product* product = ProductByDisplayName(displayName);
    // An unknown display name is not an error: it writes an empty name and returns kPlugroveOk.
    CopyText(productName, kPlugroveProductTextSize, product ? product->name : std::string());
    return kPlugroveOk;
}

PLUGROVE_API int32_t PlugroveStartCheckUpdate(void)
{
    PLUGROVE_REQUIRE_INIT();
    EndListing();
    // A check still running is waited for, so only one checker thread exists at a time.
    WaitForCheck();
    {
        std::lock_guard<std::mutex> guard(S().updatesLock);
        S().checkDone = false;
    }
    S().checkStarted = true;
    // The thread gets copies of both stores, so it never shares the session's Store objects.
    S().checker = std::thread(CheckUpdates, std::vector<Store>{S().userStore, S().commonStore}, UpdatesFolder(),
                              S().Rules());
    return kPlugroveOk;
}

PLUGROVE_API int32_t PlugroveWaitUpdateComplete(void)
{
    PLUGROVE_REQUIRE_INIT();
    // kPlugroveUpdateCheckNotRun when no check was started since init.
    if (!S().checkStarted)
        return kPlugroveUpdateCheckNotRun;
    WaitForCheck();
    return kPlugroveOk;
}

PLUGROVE_API int32_t PlugroveGetCountOfUpdateExtByProduct(const char* productName, uint32_t* count)
{
    PLUGROVE_REQUIRE_INIT();
    if (!productName || !count)
        return kPlugroveInvalidArgument;
    // Blocks until a running check ends, so the count reflects its results.
    WaitForCheck();
    if (!S().checkDone)
        return kPlugroveUpdateCheckNotRun;
    // This takes a product name, not a display name.
    if (!KnownProductName(productName))
        return kPlugroveUnknownProduct;
    *count = static_cast<uint32_t>(UpdatesOfProduct(productName).size());
    return kPlugroveOk;
}

PLUGROVE_API int32_t PlugroveGetUpdateInfoByProduct(const char* productName, uint32_t count,
                                                    PlugroveUpdateInfo* records)
{
    PLUGROVE_REQUIRE_INIT();
    if (!productName || (count && !records))
        return kPlugroveInvalidArgument;
    WaitForCheck();
    if (!S().checkDone)
        return kPlugroveUpdateCheckNotRun;
    if (!KnownProductName(productName))
        return kPlugroveUnknownProduct;
    const std::vector<FoundUpdate> updates = UpdatesOfProduct(productName);
    for (uint32_t i = 0; i < count && i < updates.size(); ++i)
        FillUpdateInfo(updates[i], records[i]);
    return kPlugroveOk;
}

PLUGROVE_API int32_t PlugroveGetUpdateInfoByExtId(int32_t handle, PlugroveUpdateInfo* record)
{
    PLUGROVE_REQUIRE_INIT();
    if (!record)
        return kPlugroveInvalidArgument;
    WaitForCheck();
    FoundUpdate update;
    std::int32_t status = FindUpdate(handle, update);
    if (status >= 0)
        FillUpdateInfo(update, *record);
    return status;
}

PLUGROVE_API int32_t PlugroveUpdateExtension(int32_t handle, void* /*reserved*/)
{
    PLUGROVE_REQUIRE_INIT();
    EndListing();
    WaitForCheck();
    FoundUpdate update;
    std::int32_t status = FindUpdate(handle, update);
    if (status >= 0) {
        Package package;
        status = package.Open(update.packagePath, S().Rules());
        // The package is read again from its path, and a different id there refuses the update.
        if (status >= 0 && package.GetManifest().id != update.id)
            status = kPlugroveManifestInvalid; // the package changed since the check
        if (status >= 0)
            status = StoreOf(update.allUsers).Install(package, true);
        if (status >= 0) {
            std::lock_guard<std::mutex> guard(S().updatesLock);
            auto& updates = S().updates;
            // A successful update drops its entry, so asking again for the same handle gives
            // kPlugroveNoUpdate until the next check.
            updates.erase(std::remove_if(updates.begin(), updates.end(),
                                         [&](const FoundUpdate& u) {
                                             return u.allUsers == update.allUsers && u.id == update.id;
                                         }),
                          updates.end());
        }
    }
    // update.id is empty when FindUpdate failed, so the line then names the handle number.
    Journal(status < 0 ? 2 : 1, "update " + (update.id.empty() ? std::to_string(handle) : update.id) + ": " +
                                    PlugroveGetMessage(status));
    return status;
}

PLUGROVE_API int32_t PlugroveSetZeidCredentials(const char* accessToken, const char* tokenType,
                                                const char* accountID, const char* profileData)
{
    PLUGROVE_REQUIRE_INIT();
    // Incomplete credentials give kPlugroveInvalidCredentials rather than
    // kPlugroveInvalidArgument; account ID and profile data may be empty but not null.
    if (!accessToken || !*accessToken || !tokenType || !*tokenType || !accountID || !profileData)
        return kPlugroveInvalidCredentials;
    // Credentials are held for this session only; they are never written anywhere.
    S().credentialsAccepted = true;
    Journal(0, "sign-in credentials accepted");
    return kPlugroveOk;
}

PLUGROVE_API int32_t PlugroveSetLoggingLevel(const char* level)
{
    PLUGROVE_REQUIRE_INIT();
    const std::string text = level ? level : "";
    // Thresholds 0, 1 and 2 match the Journal levels, so "warning" keeps only warnings and a null
    // level is unknown.
    if (text == "all")
        S().journalThreshold = 0;
    else if (text == "info")
        S().journalThreshold = 1;
    else if (text == "warning")
        S().journalThreshold = 2;
    else
        return kPlugroveUnknownLoggingLevel;
    return kPlugroveOk;
}

PLUGROVE_API int32_t PlugroveSetSkipEncrypted(bool skip)
{
    PLUGROVE_REQUIRE_INIT();
    S().skipEncrypted = skip;
    return kPlugroveOk;
}

PLUGROVE_API int32_t PlugroveSetIsFromDir(bool fromDir)
{
    PLUGROVE_REQUIRE_INIT();
    S().fromDirectory = fromDir;
    return kPlugroveOk;
}

PLUGROVE_API bool PlugroveIsSignInFreePackage(const char* path)
{
    // Needs no init; it looks at the path, not at the file.
    return path && IsSignInFreeKind(PackageKindOf(path));
}

PLUGROVE_API int32_t PlugroveJournalFailure(const char* action, const char* value, const char* reason)
{
    if (!action || !reason)
        return kPlugroveInvalidArgument;
    const std::string shown = value && *value ? std::string(" ") + JournalValue(value) : std::string();
    // Needs no init and is always written at warning level, subject only to the threshold.
    Journal(2, std::string(action) + shown + ": " + reason);
    return kPlugroveOk;
}

PLUGROVE_API bool PlugroveIsProd(void)
{
    const char* service = std::getenv("PLUGROVE_SIGNIN_SERVICE");
    // Only the exact value "stage" selects the non-production service; an unset variable or any
    // other value means production.
    return !(service && std::strcmp(service, "stage") == 0);
}

} // extern "C"
