/*
 * Reads the data file into a ZeidStore, answers lookups over it, locates the data folder, appends
 * journal lines and hashes secrets. ReadStore checks every element strictly and refuses the whole
 * file on any flaw. The lookups are linear scans that return pointers into the store's vectors,
 * valid while the store lives.
 */
#include "ZeidStore.h"

#include "KnownFolders.h"

#include <Poco/DigestEngine.h>
#include <Poco/SHA2Engine.h>
#include <cerrno>
#include <fcntl.h>
#include <pugixml.hpp>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace zeid {
namespace {

// Exactly 64 lowercase hex digits, the length of a SHA-256 digest in hex; uppercase is refused.
bool IsHex64(const std::string& s)
{
    if (s.size() != 64)
        return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

// "a,,b," gives {a, b}; an empty attribute gives an empty list.
std::vector<std::string> SplitScopes(const std::string& text)
{
    std::vector<std::string> scopes;
    std::string piece;
    for (char c : text + ",") {
        if (c == ',') {
            if (!piece.empty())
                scopes.push_back(piece);
            piece.clear();
        } else {
            piece += c;
        }
    }
    return scopes;
}

// A missing attribute takes the fallback; only exactly "true" or "false" is accepted, so "1" or
// "True" makes the whole file invalid.
bool ReadFlag(const pugi::xml_node& node, const char* name, bool fallback, bool& value)
{
    const pugi::xml_attribute attr = node.attribute(name);
    if (!attr) {
        value = fallback;
        return true;
    }
    const std::string v = attr.value();
    if (v != "true" && v != "false")
        return false;
    value = v == "true";
    return true;
}

} // namespace

// ReadStore does not refuse repeated client IDs, so the first match in file order wins.
const Client* ZeidStore::FindClient(const std::string& id, bool production) const
{
    for (const Client& c : clients)
        if (c.id == id && c.production == production)
            return &c;
    return nullptr;
}

const Account* ZeidStore::FindAccount(const std::string& userId) const
{
    for (const Account& a : accounts)
        if (a.userId == userId)
            return &a;
    return nullptr;
}

// ReadStore admits at most one default account, so the first found is the only one.
const Account* ZeidStore::DefaultAccount() const
{
    for (const Account& a : accounts)
        if (a.isDefault)
            return &a;
    return nullptr;
}

std::string DataFolder()
{
    return platform::JoinPath(platform::LocalAppDataFolder(), "Korvane/Zeid");
}

bool ReadStore(ZeidStore& store)
{
    const std::string path = platform::JoinPath(DataFolder(), "Zeid.xml");
    struct stat st{};
    // ENOENT or ENOTDIR mean there is no file, and the store stays empty; any other stat error
    // counts as unreadable.
    if (::stat(path.c_str(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR;
    pugi::xml_document doc;
    if (!S_ISREG(st.st_mode) || !doc.load_file(path.c_str()))
        return false;
    const pugi::xml_node root = doc.document_element();
    if (std::string(root.name()) != "Zeid")
        return false;
    std::set<std::string> userIds;
    bool haveDefault = false;
    // Comments and text between elements are skipped; any element other than Client or Account
    // fails the file.
    for (const pugi::xml_node& node : root.children()) {
        if (node.type() != pugi::node_element)
            continue;
        const std::string kind = node.name();
        if (kind == "Client") {
            Client c;
            c.id = node.attribute("id").value();
            const std::string service = node.attribute("service").value();
            c.production = service == "production";
            c.secretSha256 = node.attribute("secretSha256").value();
            c.scopes = SplitScopes(node.attribute("scopes").value());
            if (c.id.empty() || (service != "production" && service != "stage") || !IsHex64(c.secretSha256))
                return false;
            store.clients.push_back(std::move(c));
        } else if (kind == "Account") {
            Account a;
            a.userId = node.attribute("userId").value();
            a.email = node.attribute("email").value();
            a.name = node.attribute("name").value();
            // A user ID must be non-empty and unique; "default" falls back to false and "signedIn"
            // to true, and a second default account fails the file.
            if (a.userId.empty() || !userIds.insert(a.userId).second ||
                !ReadFlag(node, "default", false, a.isDefault) || !ReadFlag(node, "signedIn", true, a.signedIn) ||
                (a.isDefault && haveDefault))
                return false;
            haveDefault = haveDefault || a.isDefault;
            store.accounts.push_back(std::move(a));
        } else {
            return false;
        }
    }
    return true;
}

void Journal(const std::string& line)
{
    struct stat st{};
    const std::string folder = DataFolder();
    // The folder is never created here, so without it nothing is logged.
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return;
    const std::string path = platform::JoinPath(folder, "Zeid.log");
    // O_NOFOLLOW makes the open fail when Zeid.log is a symbolic link; a file it creates gets mode
    // 0600. Open and write failures are silent.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return;
    const std::string text = line + "\n";
    const ssize_t written = ::write(fd, text.data(), text.size());
    (void)written;
    ::close(fd);
}

std::string Sha256Hex(const std::string& text)
{
    Poco::SHA2Engine engine(Poco::SHA2Engine::SHA_256);
    engine.update(text);
    return Poco::DigestEngine::digestToHex(engine.digest());
}

} // namespace zeid
