#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace korvane_caps {

/// A domain of a store: a name, a kind and its keys with their values, in store order.
struct Domain
{
    std::string name;
    std::int32_t kind = 1;
    std::vector<std::pair<std::string, std::string>> keys;
    /// The position of each key in keys.
    std::unordered_map<std::string, std::size_t> keyIndex;

    /// The value of a key; nullptr when the domain has no such key.
    const std::string* Find(const std::string& key) const;
};

/// A collection of the payload store: payload domains gathered under a name and a kind.
struct Collection
{
    std::string name;
    std::int32_t kind = 1;
    std::vector<Domain> payloads;
};

/// The product-configuration store file:
///   <pcd><domain name="..." kind="1"><key name="...">value</key>...</domain>...</pcd>
/// A missing kind means 1. Names must be non-empty; a domain name appears once per kind and a key
/// name once per domain.
struct PcdStore
{
    std::vector<Domain> domains;
    /// The position of each domain in domains by kind and name.
    std::map<std::pair<std::int32_t, std::string>, std::size_t> index;

    /// The domain of that kind and name; nullptr when there is none.
    const Domain* Find(std::int32_t kind, const std::string& name) const;
};

/// The payload store file:
///   <caps><collection name="..." kind="4"><payload domain="..." kind="1"><key name="...">value</key>
///   </payload></collection></caps>
struct PayloadStore
{
    std::vector<Collection> collections;
    /// Where the first payload domain of each name, and of each kind and name, lies over every collection
    /// in order: the collection's position and the payload's.
    using Position = std::pair<std::size_t, std::size_t>;
    std::unordered_map<std::string, Position> firstByName;
    std::map<std::pair<std::int32_t, std::string>, Position> firstByKindAndName;

    /// The first payload domain of that name (of that kind unless anyKind) in any collection.
    const Domain* Find(const std::string& name, std::int32_t kind, bool anyKind) const;
};

/// The folder of both stores: <common application data>/Korvane/PCD.
std::string StoreFolder();
std::string PcdStorePath();
std::string PayloadStorePath();

/// Reads a store file; returns a status of korvane_caps.h (kCapsStoreMissing, kCapsStoreDamaged or kCapsOk).
std::int32_t ReadPcdStore(const std::string& path, PcdStore& store);
std::int32_t ReadPayloadStore(const std::string& path, PayloadStore& store);

/// The modification time of a file in seconds since 1970, cut to 32 bits.
std::int32_t FileModTime(const std::string& path, std::uint32_t& time);

} // namespace korvane_caps
