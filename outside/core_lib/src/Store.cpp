#include "Store.h"

#include "JsonFields.h"
#include "NamedMutex.h"
#include "Package.h"
#include "PlugroveCoreLib.h"
#include "Version.h"

#include <Poco/JSON/Array.h>
#include <Poco/JSON/Object.h>
#include <Poco/JSON/Parser.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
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

constexpr int kLockTimeoutMs = 10000;

// Writes the file through a temporary beside it, flushed to disk, then renamed over it.
bool WriteAtomically(const std::string& path, const std::string& data)
{
    const std::string temp = path + ".tmp";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ::close(fd);
            ::unlink(temp.c_str());
            return false;
        }
        done += static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

} // namespace

Store::Store(std::string folder, bool allUsers) : fFolder(std::move(folder)), fAllUsers(allUsers) {}

std::string Store::ExtensionFolder(const std::string& id) const
{
    return (fs::path(fFolder) / "extensions" / id).string();
}

namespace {

// Reads and checks the registry's text. Every entry is checked as a package's manifest is: an edited id
// must not name a folder elsewhere.
std::int32_t ParseRegistry(const std::string& text, std::vector<InstalledExtension>& entries)
{
    entries.clear();
    try {
        Poco::JSON::Parser parser;
        const Poco::Dynamic::Var parsed = parser.parse(text);
        if (parsed.type() != typeid(Poco::JSON::Object::Ptr))
            return kPlugroveRegistryDamaged;
        Poco::JSON::Object::Ptr root = parsed.extract<Poco::JSON::Object::Ptr>();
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
        entries.clear();
        return kPlugroveRegistryDamaged;
    }
    return kPlugroveOk;
}

} // namespace

const Store::Snapshot* Store::Current(std::int32_t& status) const
{
    status = kPlugroveOk;
    const std::string registry = (fs::path(fFolder) / "registry.json").string();
    const int fd = ::open(registry.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno != ENOENT) {
            fSnapshot.valid = false;
            status = kPlugroveRegistryDamaged;
            return nullptr;
        }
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
    const long long modified = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    if (fSnapshot.valid && !fSnapshot.missing && fSnapshot.device == st.st_dev && fSnapshot.inode == st.st_ino &&
        fSnapshot.size == st.st_size && fSnapshot.modified == modified) {
        ::close(fd);
        return &fSnapshot;
    }
    std::string text;
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            fSnapshot.valid = false;
            status = kPlugroveRegistryDamaged;
            return nullptr;
        }
        if (n == 0)
            break;
        text.append(chunk, static_cast<size_t>(n));
    }
    ::close(fd);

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
            std::vector<std::size_t>& list = fresh.byProduct[product];
            if (list.empty() || list.back() != i) // a product named twice lists the entry once
                list.push_back(i);
        }
    }
    fSnapshot = std::move(fresh);
    return &fSnapshot;
}

std::int32_t Store::Load(std::vector<InstalledExtension>& entries) const
{
    std::int32_t status;
    const Snapshot* snapshot = Current(status);
    entries = snapshot ? snapshot->entries : std::vector<InstalledExtension>();
    return status;
}

std::int32_t Store::Find(const std::string& id, InstalledExtension& found) const
{
    std::int32_t status;
    const Snapshot* snapshot = Current(status);
    if (!snapshot)
        return status;
    const auto it = snapshot->byId.find(id);
    if (it == snapshot->byId.end())
        return kPlugroveExtensionNotFound;
    found = snapshot->entries[it->second];
    return kPlugroveOk;
}

std::int32_t Store::IdsOfProduct(const std::string& product, std::vector<std::string>& ids) const
{
    ids.clear();
    std::int32_t status;
    const Snapshot* snapshot = Current(status);
    if (!snapshot)
        return status;
    const auto it = snapshot->byProduct.find(product);
    if (it != snapshot->byProduct.end())
        for (std::size_t i : it->second)
            ids.push_back(snapshot->entries[i].id);
    return kPlugroveOk;
}

std::int32_t Store::Save(const std::vector<InstalledExtension>& entries) const
{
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
    return WriteAtomically((fs::path(fFolder) / "registry.json").string(), out.str()) ? kPlugroveOk
                                                                                    : kPlugroveStoreWriteFailed;
}

std::string Store::MakeTempFolder(const char* kind) const
{
    std::string pattern = (fs::path(fFolder) / kind / "XXXXXX").string();
    std::error_code ec;
    fs::create_directories(fs::path(fFolder) / kind, ec);
    if (ec || !::mkdtemp(pattern.data()))
        return {};
    return pattern;
}

void Store::Tidy() const
{
    std::error_code ec;
    if (!fs::exists(fFolder, ec))
        return;
    platform::NamedMutex lock((fs::path(fFolder) / ".lock").string());
    if (!lock.Lock(0))
        return; // another process is changing the store
    fs::remove_all(fs::path(fFolder) / "staging", ec);
    fs::remove_all(fs::path(fFolder) / "trash", ec);
}

std::int32_t Store::Install(const Package& package, bool keepEnabled)
{
    const Manifest& m = package.GetManifest();
    std::error_code ec;
    fs::create_directories(fs::path(fFolder) / "extensions", ec);
    if (ec)
        return kPlugroveStoreWriteFailed;
    platform::NamedMutex lock((fs::path(fFolder) / ".lock").string());
    if (!lock.Lock(kLockTimeoutMs))
        return kPlugroveStoreBusy;

    std::vector<InstalledExtension> entries;
    std::int32_t status = Load(entries);
    if (status < 0)
        return status;
    auto existing = std::find_if(entries.begin(), entries.end(),
                                 [&](const InstalledExtension& e) { return e.id == m.id; });
    if (existing != entries.end() && CompareVersions(existing->version, m.version) > 0)
        return kPlugroveNewerInstalled;
    const bool sameVersion = existing != entries.end() && CompareVersions(existing->version, m.version) == 0;

    const std::string staging = MakeTempFolder("staging");
    if (staging.empty())
        return kPlugroveStoreWriteFailed;
    status = package.ExtractTo(staging);
    if (status < 0) {
        fs::remove_all(staging, ec);
        return status;
    }

    const fs::path target = ExtensionFolder(m.id);
    fs::path trash;
    if (fs::exists(target, ec)) {
        trash = fs::path(MakeTempFolder("trash")) / "old";
        if (trash.parent_path().empty() || (fs::rename(target, trash, ec), ec)) {
            fs::remove_all(staging, ec);
            return kPlugroveStoreWriteFailed;
        }
    }
    fs::rename(staging, target, ec);
    if (ec) {
        fs::remove_all(staging, ec);
        if (!trash.empty())
            fs::rename(trash, target, ec);
        return kPlugroveStoreWriteFailed;
    }

    InstalledExtension entry;
    entry.id = m.id;
    entry.name = m.name;
    entry.version = m.version;
    entry.storeName = m.storeName;
    entry.products = m.products;
    entry.enabled = (keepEnabled && existing != entries.end()) ? existing->enabled : true;
    if (existing != entries.end())
        *existing = entry;
    else
        entries.push_back(entry);

    status = Save(entries);
    if (status < 0) {
        fs::remove_all(target, ec);
        if (!trash.empty())
            fs::rename(trash, target, ec);
        return status;
    }
    if (!trash.empty())
        fs::remove_all(trash.parent_path(), ec);
    return sameVersion ? kPlugroveReplaced : kPlugroveOk;
}

std::int32_t Store::Remove(const std::string& id)
{
    std::error_code ec;
    if (!fs::exists(fFolder, ec))
        return kPlugroveExtensionNotFound;
    platform::NamedMutex lock((fs::path(fFolder) / ".lock").string());
    if (!lock.Lock(kLockTimeoutMs))
        return kPlugroveStoreBusy;
    std::vector<InstalledExtension> entries;
    std::int32_t status = Load(entries);
    if (status < 0)
        return status;
    auto it = std::find_if(entries.begin(), entries.end(), [&](const InstalledExtension& e) { return e.id == id; });
    if (it == entries.end())
        return kPlugroveExtensionNotFound;
    entries.erase(it);

    const fs::path target = ExtensionFolder(id);
    fs::path trash;
    if (fs::exists(target, ec)) {
        const std::string holder = MakeTempFolder("trash");
        trash = fs::path(holder) / "old";
        if (holder.empty() || (fs::rename(target, trash, ec), ec))
            return kPlugroveStoreWriteFailed;
    }
    status = Save(entries);
    if (status < 0) {
        if (!trash.empty())
            fs::rename(trash, target, ec);
        return status;
    }
    if (!trash.empty())
        fs::remove_all(trash.parent_path(), ec);
    return kPlugroveOk;
}

std::int32_t Store::SetEnabled(const std::string& id, bool enabled)
{
    std::error_code ec;
    if (!fs::exists(fFolder, ec))
        return kPlugroveExtensionNotFound;
    platform::NamedMutex lock((fs::path(fFolder) / ".lock").string());
    if (!lock.Lock(kLockTimeoutMs))
        return kPlugroveStoreBusy;
    std::vector<InstalledExtension> entries;
    std::int32_t status = Load(entries);
    if (status < 0)
        return status;
    auto it = std::find_if(entries.begin(), entries.end(), [&](const InstalledExtension& e) { return e.id == id; });
    if (it == entries.end())
        return kPlugroveExtensionNotFound;
    it->enabled = enabled;
    return Save(entries);
}

} // namespace plugrove
