#include "SendrelConnectorAppInfoList.h"

#include "SendrelSpecifier.h"

#include <cstring>
#include <string>
#include <vector>

namespace RoZavirod {
namespace {

// FNV-1a over the bytes, 64 bits.
std::uint64_t HashBytes(const char* text, std::size_t length, std::uint64_t seed = 0xcbf29ce484222325ULL)
{
    for (std::size_t i = 0; i < length; ++i)
        seed = (seed ^ static_cast<unsigned char>(text[i])) * 0x100000001b3ULL;
    return seed;
}

std::uint64_t HashText(const SoString& text, std::uint64_t seed = 0xcbf29ce484222325ULL)
{
    // The length ends each field, so that field boundaries count.
    return HashBytes(text.CStr(), text.Length(), seed) ^ (text.Length() * 0x9e3779b97f4a7c15ULL);
}

} // namespace

SendrelConnectorAppInfoList::~SendrelConnectorAppInfoList()
{
    Clear();
}

void SendrelConnectorAppInfoList::Clear()
{
    fRecords.DeleteAll();
    fBySpecifier.Clear();
    fByContent.Clear();
    fContentsIndexed = true;
}

std::uint64_t SendrelConnectorAppInfoList::ContentHash(const SendrelConnectorAppInfo& r)
{
    std::uint64_t seed = 0xcbf29ce484222325ULL;
    for (const SoString* field : {&r.specifier, &r.path, &r.windowClassName, &r.bundleIdentifier, &r.displayName,
                                  &r.executableBasename, &r.executableExtension, &r.omvDictionary,
                                  &r.developerInstallPath, &r.redirectTo})
        seed = HashText(*field, seed);
    // Equal versions hash alike: 0.0 and -0.0 are one value.
    const double version = r.version == 0.0 ? 0.0 : r.version;
    seed = HashBytes(reinterpret_cast<const char*>(&version), sizeof version, seed);
    const char flags = char(r.allowMultipleInstances | r.isShellTool << 1 | r.supportsLorvex << 2 |
                            r.messageAuthentication << 3 | r.messageDigest << 4);
    return HashBytes(&flags, 1, seed);
}

void SendrelConnectorAppInfoList::IndexContents()
{
    fByContent.Clear();
    for (std::size_t i = 0; i < fRecords.Count(); ++i)
        fByContent.Insert(ContentHash(*fRecords.Get(i)), static_cast<std::uint32_t>(i));
    fContentsIndexed = true;
}

bool SendrelConnectorAppInfoList::AddApp(SendrelConnectorAppInfo* record)
{
    if (!fContentsIndexed)
        IndexContents();
    const std::uint64_t hash = ContentHash(*record);
    if (fByContent.Find(hash, [&](std::size_t i) { return *fRecords.Get(i) == *record; }) >= 0) {
        delete record;
        return false;
    }
    const std::uint32_t position = static_cast<std::uint32_t>(fRecords.Count());
    fByContent.Insert(hash, position);
    if (PositionOf(record->specifier.CStr()) < 0) // keeps the first record of a specifier
        fBySpecifier.Insert(HashText(record->specifier), position);
    fRecords.Append(record);
    return true;
}

long SendrelConnectorAppInfoList::PositionOf(const char* specifier) const
{
    const std::size_t length = std::strlen(specifier);
    const std::uint64_t hash =
        HashBytes(specifier, length) ^ (length * 0x9e3779b97f4a7c15ULL);
    return fBySpecifier.Find(hash, [&](std::size_t i) { return fRecords.Get(i)->specifier == specifier; });
}

long SendrelConnectorAppInfoList::FindPosition(const char* specifier) const
{
    const long exact = PositionOf(specifier);
    if (exact >= 0)
        return exact;
    const SoString normalized = Sendrel::Specifier(specifier).Normalized();
    if (normalized == specifier)
        return -1;
    return PositionOf(normalized.CStr());
}

SendrelConnectorAppInfo* SendrelConnectorAppInfoList::Find(const char* specifier) const
{
    const long position = FindPosition(specifier);
    return position < 0 ? nullptr : fRecords.Get(static_cast<std::size_t>(position));
}

bool SendrelConnectorAppInfoList::CopyTo(const char* specifier, SendrelConnectorAppInfo& record) const
{
    const SendrelConnectorAppInfo* found = Find(specifier);
    if (!found)
        return false;
    record = *found;
    return true;
}

bool SendrelConnectorAppInfoList::ResolveRedirects()
{
    const std::size_t count = fRecords.Count();
    // Where each record's redirection leads (-1: none, or to no record), and the paths as they were,
    // kept in one buffer because the records' own paths change at the end.
    std::vector<long> target(count, -1);
    std::vector<std::size_t> offset(count);
    std::string original;
    for (std::size_t i = 0; i < count; ++i) {
        const SendrelConnectorAppInfo* record = fRecords.Get(i);
        offset[i] = original.size();
        original.append(record->path.CStr(), record->path.Length());
        original += '\0';
        if (!record->redirectTo.IsEmpty())
            target[i] = FindPosition(record->redirectTo.CStr());
    }
    auto hasPath = [&](std::size_t i) { return original[offset[i]] != '\0'; };

    // from[i]: the record whose path the chain from record i gives, as if a walk started at i: the last
    // record after i along it that has a path, before the chain stops or comes back to a record it passed;
    // -1 when there is none. A walk follows the chain from a record until it meets a record resolved
    // before, one that leads nowhere, or one of its own records; each record is resolved once.
    enum : unsigned char { kNew, kOnWalk, kDone };
    std::vector<unsigned char> state(count, kNew);
    std::vector<long> from(count, -1);
    std::vector<std::size_t> walk;
    for (std::size_t start = 0; start < count; ++start) {
        if (target[start] < 0 || state[start] != kNew)
            continue;
        walk.clear();
        std::size_t at = start;
        while (state[at] == kNew && target[at] >= 0) {
            state[at] = kOnWalk;
            walk.push_back(at);
            at = static_cast<std::size_t>(target[at]);
        }
        std::size_t tail = walk.size();
        if (state[at] == kOnWalk) {
            // A cycle: walk[first..] leads back to at. For each of its records the chain runs once round
            // the cycle and stops before coming back to it: the last path met is the nearest one behind it.
            std::size_t first = 0;
            while (walk[first] != at)
                ++first;
            const std::size_t k = walk.size() - first;
            long last = -1;
            for (std::size_t t = 0; t < 2 * k; ++t) {
                const std::size_t i = walk[first + t % k];
                if (t >= k) {
                    from[i] = last > long(t) - long(k) ? long(walk[first + std::size_t(last) % k]) : -1;
                    state[i] = kDone;
                }
                if (hasPath(i))
                    last = long(t);
            }
            tail = first;
        }
        for (std::size_t w = tail; w-- > 0;) {
            const std::size_t record = walk[w];
            const std::size_t next = static_cast<std::size_t>(target[record]);
            from[record] = state[next] == kDone && from[next] >= 0 ? from[next] : hasPath(next) ? long(next) : -1;
            state[record] = kDone;
        }
    }
    // A record takes the path its chain gives, or else its target's own path.
    for (std::size_t i = 0; i < count; ++i) {
        if (target[i] < 0)
            continue;
        const std::size_t source = from[i] >= 0 ? std::size_t(from[i]) : std::size_t(target[i]);
        fRecords.Get(i)->path = original.c_str() + offset[source];
    }
    fContentsIndexed = false;
    return true;
}

} // namespace RoZavirod
