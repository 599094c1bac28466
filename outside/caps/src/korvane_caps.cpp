/*
 * Serves the C entry points of the two stores through numbered sessions. Opening a session reads
 * the whole product-configuration or payload store once into a Session and registers it in a
 * process-wide table under a fresh handle. Every later query works only on that picture, so
 * changes to the file after opening are not seen. Each query finds its session under the table's
 * mutex through WithSession, which also checks the session's kind, and returns pointers into
 * memory the session owns. Those pointers stay valid until Close erases the session.
 */
#include "korvane_caps.h"

#include "CapsStore.h"

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace korvane_caps {
namespace {

/// An open session: the picture of its store read at opening, and every list and text handed out,
/// kept until the session is closed.
struct Session
{
    // Tells a payload session from a product-configuration one; WithSession and Close refuse a
    // handle whose session is of the other kind.
    bool payload = false;
    PcdStore pcd;
    PayloadStore caps;
    // Deques, because push_back on a deque never moves the elements already there, so arrays and
    // strings handed out earlier keep their addresses while more are added.
    std::deque<std::vector<const char*>> lists;
    std::deque<std::string> texts;

    // Ends the list with nullptr so the caller can walk it without a count; keys {"a","b"} come
    // back as {"a","b",nullptr}. The entries point into strings of the session's own store
    // picture.
    const char** List(std::vector<const char*> items)
    {
        items.push_back(nullptr);
        lists.push_back(std::move(items));
        return lists.back().data();
    }

    const char* Text(const std::string& text)
    {
        texts.push_back(text);
        return texts.back().c_str();
    }
};

struct SessionTable
{
    std::mutex mutex;
    std::map<std::uint32_t, std::unique_ptr<Session>> sessions;
    std::uint32_t next = 1;
};

SessionTable& Table()
{
    static SessionTable table;
    return table;
}

std::uint32_t Register(std::unique_ptr<Session> session)
{
    SessionTable& t = Table();
    std::lock_guard<std::mutex> lock(t.mutex);
    // Skips 0, which the openers leave in *session on failure, and any handle still open, so even
    // after the counter wraps past 2^32−1 an open session's handle is never handed out again.
    while (t.next == 0 || t.sessions.count(t.next))
        ++t.next;
    const std::uint32_t handle = t.next++;
    t.sessions.emplace(handle, std::move(session));
    return handle;
}

int32_t Close(std::uint32_t handle, bool payload)
{
    SessionTable& t = Table();
    std::lock_guard<std::mutex> lock(t.mutex);
    const auto it = t.sessions.find(handle);
    // A handle of the other kind is treated like an unknown one; the status names the kind that
    // was asked for.
    if (it == t.sessions.end() || it->second->payload != payload)
        return payload ? kCapsNoPayloadSession : kCapsInvalidSession;
    t.sessions.erase(it);
    return kCapsOk;
}

/// Runs fn (Session&) -> status on the open session of the handle, under the table's lock.
template <typename Fn>
int32_t WithSession(std::uint32_t handle, bool payload, Fn fn)
{
    SessionTable& t = Table();
    std::lock_guard<std::mutex> lock(t.mutex);
    const auto it = t.sessions.find(handle);
    if (it == t.sessions.end() || it->second->payload != payload)
        return payload ? kCapsNoPayloadSession : kCapsInvalidSession;
    // fn runs while the lock is held, so queries on all sessions are serialised and a session
    // cannot be closed while fn uses it.
    return fn(*it->second);
}

const Domain* FindPcdDomain(const Session& s, int32_t kind, const char* name)
{
    return s.pcd.Find(kind, name);
}

const Domain* FindPayload(const Session& s, const char* name, int32_t kind, bool anyKind)
{
    return s.caps.Find(name, kind, anyKind);
}

const char** KeyList(Session& s, const Domain& d)
{
    std::vector<const char*> keys;
    for (const auto& kv : d.keys)
        keys.push_back(kv.first.c_str());
    return s.List(std::move(keys));
}

} // namespace
} // namespace korvane_caps

using namespace korvane_caps;

extern "C" {

int32_t pcdOpenSessionNoCreate(PcdSessionHandle* session)
{
    if (!session)
        return kCapsInvalidArgument;
    *session = 0;
    auto s = std::make_unique<Session>();
    // Any non-zero status from reading the store is passed back and no session is opened, so a
    // missing product-configuration store is an error here.
    if (const int32_t status = ReadPcdStore(PcdStorePath(), s->pcd))
        return status;
    *session = Register(std::move(s));
    return kCapsOk;
}

int32_t pcdCloseSession(PcdSessionHandle session)
{
    return Close(session, false);
}

int32_t capsOpenSession(CapsSessionHandle* session)
{
    if (!session)
        return kCapsInvalidArgument;
    *session = 0;
    auto s = std::make_unique<Session>();
    s->payload = true;
    // Unlike the product-configuration store, a missing payload store still opens a session with
    // no collections, whose queries then answer not found or no data.
    const int32_t status = ReadPayloadStore(PayloadStorePath(), s->caps);
    if (status != kCapsOk && status != kCapsStoreMissing)
        return status;
    *session = Register(std::move(s));
    return kCapsOk;
}

int32_t capsCloseSession(CapsSessionHandle session)
{
    return Close(session, true);
}

int32_t pcdGetDomainDataSubdomains(PcdSessionHandle session, int32_t kind, const char*** names)
{
    if (!names)
        return kCapsInvalidArgument;
    *names = nullptr;
    // *names is cleared before the handle is checked, so every failure leaves it null.
    return WithSession(session, false, [&](Session& s) {
        std::vector<const char*> found;
        for (const Domain& d : s.pcd.domains)
            if (d.kind == kind)
                found.push_back(d.name.c_str());
        if (found.empty())
            return int32_t(kCapsNoData);
        *names = s.List(std::move(found));
        return int32_t(kCapsOk);
    });
}

int32_t pcdGetDomainDataKeys(PcdSessionHandle session, int32_t kind, const char* domain, const char*** keys)
{
    if (!keys || !domain)
        return kCapsInvalidArgument;
    *keys = nullptr;
    return WithSession(session, false, [&](Session& s) {
        const Domain* d = FindPcdDomain(s, kind, domain);
        if (!d)
            return int32_t(kCapsDomainNotFound);
        *keys = KeyList(s, *d);
        return int32_t(kCapsOk);
    });
}

int32_t pcdGetDomainData(PcdSessionHandle session, int32_t kind, const char* domain, const char* key,
                         const char** value)
{
    if (!value || !domain || !key)
        return kCapsInvalidArgument;
    *value = nullptr;
    return WithSession(session, false, [&](Session& s) {
        const Domain* d = FindPcdDomain(s, kind, domain);
        if (!d)
            return int32_t(kCapsDomainNotFound);
        const std::string* v = d->Find(key);
        if (!v)
            return int32_t(kCapsKeyNotFound);
        *value = s.Text(*v);
        return int32_t(kCapsOk);
    });
}

int32_t capsGetPayloadData(CapsSessionHandle session, const char* domain, int32_t reserved, const char* key,
                           const char** value)
{
    if (!value || !domain || !key || reserved != 0)
        return kCapsInvalidArgument;
    *value = nullptr;
    return WithSession(session, true, [&](Session& s) {
        // The kind is ignored because anyKind is true: the first payload domain of this name over
        // all collections, in order, answers whatever its kind.
        const Domain* d = FindPayload(s, domain, 0, true);
        if (!d)
            return int32_t(kCapsDomainNotFound);
        const std::string* v = d->Find(key);
        if (!v)
            return int32_t(kCapsKeyNotFound);
        *value = s.Text(*v);
        return int32_t(kCapsOk);
    });
}

int32_t capsGetCollectionPayloads(CapsSessionHandle session, int32_t kind, const char* collection,
                                  const char*** domains)
{
    if (!domains || !collection)
        return kCapsInvalidArgument;
    *domains = nullptr;
    return WithSession(session, true, [&](Session& s) {
        // Only the first collection with this kind and name is used; when it has no payloads the
        // answer is kCapsNoData even if a later collection has the same kind and name.
        for (const Collection& c : s.caps.collections) {
            if (c.kind != kind || c.name != collection)
                continue;
            std::vector<const char*> names;
            for (const Domain& d : c.payloads)
                names.push_back(d.name.c_str());
            if (names.empty())
                return int32_t(kCapsNoData);
            *domains = s.List(std::move(names));
            return int32_t(kCapsOk);
        }
        return int32_t(kCapsCollectionNotFound);
    });
}

int32_t capsGetPayloadDataKeys(CapsSessionHandle session, const char* domain, int32_t kind, const char*** keys)
{
    if (!keys || !domain)
        return kCapsInvalidArgument;
    *keys = nullptr;
    return WithSession(session, true, [&](Session& s) {
        // Unlike capsGetPayloadData, the payload must also be of this kind.
        const Domain* d = FindPayload(s, domain, kind, false);
        if (!d)
            return int32_t(kCapsDomainNotFound);
        *keys = KeyList(s, *d);
        return int32_t(kCapsOk);
    });
}

int32_t capsGetLastModTime(uint32_t* time)
{
    if (!time)
        return kCapsInvalidArgument;
    // Needs no session; the time is read from the file on each call.
    return FileModTime(PayloadStorePath(), *time);
}

int32_t pcdGetLastModTime(uint32_t* time)
{
    if (!time)
        return kCapsInvalidArgument;
    return FileModTime(PcdStorePath(), *time);
}

} // extern "C"
