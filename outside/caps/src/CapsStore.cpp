/*
 * Reads the two configuration stores from XML files into in-memory tables and answers lookups on
 * them. ReadPcdStore and ReadPayloadStore each load their file through LoadDocument, check the
 * root element's name, and reject the whole store as damaged at the first malformed, nameless or
 * duplicate entry. Domains keep their keys in file order along with a name-to-position index. The
 * stores index domains by kind and name, so each Find is a map lookup. Store paths come from the
 * common application data folder, and FileModTime reports a file's modification time in seconds.
 */
#include "CapsStore.h"

#include "KnownFolders.h"
#include "korvane_caps.h"

#include <cerrno>
#include <cstdlib>
#include <pugixml.hpp>
#include <set>
#include <sys/stat.h>

namespace korvane_caps {
namespace {

// A missing kind attribute means kind 1. Otherwise the whole value must be a decimal integer in
// int32 range: "12" gives 12, while "", "12a" or "99999999999" return false.
bool ParseKind(const pugi::xml_node& node, std::int32_t& kind)
{
    const pugi::xml_attribute attr = node.attribute("kind");
    if (!attr) {
        kind = 1;
        return true;
    }
    const char* text = attr.value();
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    if (*text == '\0' || *end != '\0' || errno != 0 || v < INT32_MIN || v > INT32_MAX)
        return false;
    kind = std::int32_t(v);
    return true;
}

/// Reads the <key> children of node into domain; false on a nameless, duplicate or unexpected element.
bool ReadKeys(const pugi::xml_node& node, Domain& domain)
{
    // Non-element nodes such as text and comments are skipped.
    for (const pugi::xml_node& child : node.children()) {
        if (child.type() != pugi::node_element)
            continue;
        const std::string name = child.attribute("name").value();
        // The index entry is added before the key is appended, so keyIndex always maps a name to
        // its position in keys; a duplicate name fails the emplace and the read.
        if (std::string(child.name()) != "key" || name.empty() ||
            !domain.keyIndex.emplace(name, domain.keys.size()).second)
            return false;
        domain.keys.emplace_back(name, child.child_value());
    }
    return true;
}

std::int32_t LoadDocument(const std::string& path, const char* rootName, pugi::xml_document& doc,
                          pugi::xml_node& root)
{
    struct stat st{};
    // A path that does not exist, or that runs through a non-folder, means missing; any other stat
    // failure counts as damaged.
    if (::stat(path.c_str(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? kCapsStoreMissing : kCapsStoreDamaged;
    // Only a regular file that pugixml parses is accepted.
    if (!S_ISREG(st.st_mode) || !doc.load_file(path.c_str()))
        return kCapsStoreDamaged;
    root = doc.document_element();
    return std::string(root.name()) == rootName ? kCapsOk : kCapsStoreDamaged;
}

} // namespace

const std::string* Domain::Find(const std::string& key) const
{
    const auto it = keyIndex.find(key);
    // keyIndex holds vector positions, so the returned pointer stays valid until keys changes.
    return it == keyIndex.end() ? nullptr : &keys[it->second].second;
}

const Domain* PcdStore::Find(std::int32_t kind, const std::string& name) const
{
    // Domains are unique by kind and name together, so different kinds may share a name.
    const auto it = index.find({kind, name});
    return it == index.end() ? nullptr : &domains[it->second];
}

const Domain* PayloadStore::Find(const std::string& name, std::int32_t kind, bool anyKind) const
{
    const Position* at = nullptr;
    // With anyKind the kind argument is ignored and the first payload of that name, in file order,
    // is returned.
    if (anyKind) {
        const auto it = firstByName.find(name);
        at = it == firstByName.end() ? nullptr : &it->second;
    } else {
        const auto it = firstByKindAndName.find({kind, name});
        at = it == firstByKindAndName.end() ? nullptr : &it->second;
    }
    return at ? &collections[at->first].payloads[at->second] : nullptr;
}

std::string StoreFolder()
{
    return platform::JoinPath(platform::CommonAppDataFolder(), "Korvane/PCD");
}

std::string PcdStorePath()
{
    return platform::JoinPath(StoreFolder(), "pcd.xml");
}

std::string PayloadStorePath()
{
    return platform::JoinPath(StoreFolder(), "caps.xml");
}

std::int32_t ReadPcdStore(const std::string& path, PcdStore& store)
{
    pugi::xml_document doc;
    pugi::xml_node root;
    if (const std::int32_t status = LoadDocument(path, "pcd", doc, root))
        return status;
    for (const pugi::xml_node& node : root.children()) {
        if (node.type() != pugi::node_element)
            continue;
        Domain domain;
        domain.name = node.attribute("name").value();
        // The index entry takes the future position domains.size() before the push, so it names
        // the right slot once the domain is pushed.
        if (std::string(node.name()) != "domain" || domain.name.empty() || !ParseKind(node, domain.kind) ||
            !store.index.emplace(std::make_pair(domain.kind, domain.name), store.domains.size()).second ||
            !ReadKeys(node, domain))
            return kCapsStoreDamaged;
        store.domains.push_back(std::move(domain));
    }
    return kCapsOk;
}

std::int32_t ReadPayloadStore(const std::string& path, PayloadStore& store)
{
    pugi::xml_document doc;
    pugi::xml_node root;
    if (const std::int32_t status = LoadDocument(path, "caps", doc, root))
        return status;
    // Collection names are unique per kind within the file, and payload domains are unique per
    // kind across all collections.
    std::set<std::pair<std::int32_t, std::string>> seenCollections;
    std::set<std::pair<std::int32_t, std::string>> seenPayloads;
    for (const pugi::xml_node& node : root.children()) {
        if (node.type() != pugi::node_element)
            continue;
        Collection collection;
        collection.name = node.attribute("name").value();
        if (std::string(node.name()) != "collection" || collection.name.empty() ||
            !ParseKind(node, collection.kind) || !seenCollections.emplace(collection.kind, collection.name).second)
            return kCapsStoreDamaged;
        for (const pugi::xml_node& p : node.children()) {
            if (p.type() != pugi::node_element)
                continue;
            Domain payload;
            payload.name = p.attribute("domain").value();
            if (std::string(p.name()) != "payload" || payload.name.empty() || !ParseKind(p, payload.kind) ||
                !seenPayloads.emplace(payload.kind, payload.name).second || !ReadKeys(p, payload))
                return kCapsStoreDamaged;
            collection.payloads.push_back(std::move(payload));
        }
        store.collections.push_back(std::move(collection));
    }
    // Built in file order after parsing; emplace keeps the first position per key, so firstByName
    // finds the earliest payload with that name across all kinds.
    for (std::size_t c = 0; c < store.collections.size(); ++c)
        for (std::size_t p = 0; p < store.collections[c].payloads.size(); ++p) {
            const Domain& payload = store.collections[c].payloads[p];
            store.firstByName.emplace(payload.name, PayloadStore::Position(c, p));
            store.firstByKindAndName.emplace(std::make_pair(payload.kind, payload.name), PayloadStore::Position(c, p));
        }
    return kCapsOk;
}

std::int32_t FileModTime(const std::string& path, std::uint32_t& time)
{
    struct stat st{};
    // Here any stat failure reports kCapsStoreMissing, unlike LoadDocument, which separates the
    // damaged cases.
    if (::stat(path.c_str(), &st) != 0)
        return kCapsStoreMissing;
    time = std::uint32_t(st.st_mtime);
    return kCapsOk;
}

} // namespace korvane_caps
