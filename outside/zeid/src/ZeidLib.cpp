/*
 * Implements the C entry points over a ZeidStore that is read fresh from the data file on every
 * call. References are heap records whose addresses sit in one global set; each entry point checks
 * a reference against that set while holding a single mutex. Texts handed to callers are malloc
 * copies recorded on their reference, freed one by one by Zeid_releaseData or all at once by
 * Zeid_releaseRef. Each call appends a line to the journal. Access-token replies are built under
 * the lock, and the callback runs only after the lock is released.
 */
#include "ZeidLib.h"

#include "ZeidStore.h"

#include <Poco/RandomStream.h>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <pugixml.hpp>
#include <set>
#include <sstream>
#include <string>

// The record behind a ZeidRef; it counts as a reference only while its address is in LiveRefs.
struct ZeidRefRecord
{
    std::string deviceId;
    bool production = false;
    // Filled by HandOut; Zeid_releaseData erases an entry before freeing it, and Zeid_releaseRef
    // frees whatever is left.
    std::set<char*> data; ///< texts handed out and not yet released
};

namespace zeid {
namespace {

// Guards LiveRefs and every record's data set; as a function-local static it is built on first
// use.
std::mutex& RefMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::set<ZeidRefRecord*>& LiveRefs()
{
    static std::set<ZeidRefRecord*> refs;
    return refs;
}

// Rejects null and any pointer that createRef did not return or that has since been released, so a
// stale ZeidRef yields kZeidInvalidRef and is never dereferenced; the caller must hold RefMutex.
bool IsLive(ZeidRefRecord* ref)
{
    return ref && LiveRefs().count(ref) != 0;
}

const char* Service(bool production)
{
    return production ? "production" : "stage";
}

std::string Status(int32_t status)
{
    return " status=" + std::to_string(status);
}

void AppendUserData(pugi::xml_node parent, const Account& a)
{
    pugi::xml_node user = parent.append_child("UserData");
    user.append_child("UserID").text().set(a.userId.c_str());
    user.append_child("Email").text().set(a.email.c_str());
    user.append_child("Name").text().set(a.name.c_str());
    user.append_child("Default").text().set(a.isDefault ? "true" : "false");
    user.append_child("SignedIn").text().set(a.signedIn ? "true" : "false");
}

/// Hands a copy of the document's text to the caller through data, recorded on the reference.
int32_t HandOut(ZeidRefRecord* ref, const pugi::xml_document& doc, char** data)
{
    std::ostringstream out;
    // Raw format without a declaration gives the bare element on one line, e.g.
    // "<UserData><UserID>u1</UserID>...</UserData>".
    doc.save(out, "", pugi::format_raw | pugi::format_no_declaration);
    const std::string text = out.str();
    // One byte more than the text so that the terminating null is copied too and the caller gets a
    // C string.
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (!copy)
        return kZeidInvalidArgument;
    std::memcpy(copy, text.c_str(), text.size() + 1);
    // Recorded before it is handed out, so Zeid_releaseData accepts exactly the pointers this
    // reference gave out.
    ref->data.insert(copy);
    *data = copy;
    return kZeidOk;
}

std::string JsonText(const std::string& text)
{
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20) {
            static const char* hex = "0123456789abcdef";
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

// 32 random bytes, each written as two lowercase hex digits, give a 64-character token.
std::string NewToken()
{
    Poco::RandomInputStream random;
    static const char* hex = "0123456789abcdef";
    std::string token;
    for (int i = 0; i < 32; ++i) {
        const unsigned char b = static_cast<unsigned char>(random.get());
        token += hex[b >> 4];
        token += hex[b & 15];
    }
    return token;
}

// Splits on commas and skips empty pieces; every named scope must be in the client's list exactly
// (no trimming), and at least one must be named. With scopes {read}: "read,,read" passes, "read,
// write" fails on " write", and "," fails because it names none.
bool ScopesAllowed(const Client& client, const std::string& scope)
{
    std::string piece;
    bool any = false;
    for (char c : scope + ",") {
        if (c != ',') {
            piece += c;
            continue;
        }
        if (!piece.empty()) {
            bool known = false;
            for (const std::string& s : client.scopes)
                known = known || s == piece;
            if (!known)
                return false;
            any = true;
        }
        piece.clear();
    }
    return any;
}

/// Reads the data file and finds the client registered under clientId for the reference's service.
int32_t LoadForClient(ZeidRefRecord* ref, const char* clientId, ZeidStore& store, const Client*& client)
{
    // A missing file reads as an empty store, so that case ends below in kZeidUnknownClient rather
    // than kZeidDataDamaged.
    if (!ReadStore(store))
        return kZeidDataDamaged;
    // The pointer points into store.clients, so it is valid only while the caller's store lives.
    client = store.FindClient(clientId, ref->production);
    return client ? kZeidOk : kZeidUnknownClient;
}

// Shared by both user-info entry points with RefMutex held; it checks the reference, the
// arguments, the data file and the client ID (not its secret), then the accounts.
int32_t FetchUserInfo(ZeidRefRecord* ref, const char* clientId, char** data, bool allAccounts)
{
    if (!IsLive(ref))
        return kZeidInvalidRef;
    if (!clientId || !data)
        return kZeidInvalidArgument;
    ZeidStore store;
    const Client* client = nullptr;
    if (const int32_t status = LoadForClient(ref, clientId, store, client))
        return status;
    pugi::xml_document doc;
    if (allAccounts) {
        if (store.accounts.empty())
            return kZeidNoAccounts;
        pugi::xml_node accounts = doc.append_child("Accounts");
        for (const Account& a : store.accounts)
            AppendUserData(accounts, a);
    } else {
        const Account* account = store.DefaultAccount();
        if (!account)
            return kZeidNoDefaultUser;
        // The default user is appended directly to the document, so its root element is UserData
        // rather than Accounts.
        AppendUserData(doc, *account);
    }
    return HandOut(ref, doc, data);
}

} // namespace
} // namespace zeid

using namespace zeid;

extern "C" {

ZeidRef Zeid_createRef(const char* deviceId, bool production)
{
    // A null or empty device ID returns null without registering anything.
    if (!deviceId || !*deviceId) {
        Journal("createRef refused: no device ID");
        return nullptr;
    }
    auto* ref = new ZeidRefRecord;
    ref->deviceId = deviceId;
    ref->production = production;
    {
        std::lock_guard<std::mutex> lock(RefMutex());
        LiveRefs().insert(ref);
    }
    Journal(std::string("createRef service=") + Service(production));
    return ref;
}

int32_t Zeid_fetchDefaultUserInfoForClientId(ZeidRef ref, const char* clientId, char** data)
{
    std::lock_guard<std::mutex> lock(RefMutex());
    const int32_t status = FetchUserInfo(ref, clientId, data, false);
    Journal("fetchDefaultUserInfoForClientId client=" + std::string(clientId ? clientId : "") + Status(status));
    return status;
}

int32_t Zeid_fetchAccounts(ZeidRef ref, const char* clientId, char** data)
{
    std::lock_guard<std::mutex> lock(RefMutex());
    const int32_t status = FetchUserInfo(ref, clientId, data, true);
    Journal("fetchAccounts client=" + std::string(clientId ? clientId : "") + Status(status));
    return status;
}

int32_t Zeid_fetchAccessToken(ZeidRef ref, const char* clientId, const char* clientSecret, const char* userId,
                              const char* reserved, const char* scope, ZeidReplyCallback reply)
{
    (void)reserved;
    int32_t status = kZeidOk;
    std::string text;
    {
        std::lock_guard<std::mutex> lock(RefMutex());
        ZeidStore store;
        const Account* account = nullptr;
        // The lambda lets each check return early while the journal and the reply below still run
        // for every status.
        status = [&]() -> int32_t {
            if (!IsLive(ref))
                return kZeidInvalidRef;
            if (!clientId || !clientSecret || !userId || !scope)
                return kZeidInvalidArgument;
            const Client* client = nullptr;
            if (const int32_t s = LoadForClient(ref, clientId, store, client))
                return s;
            // Only the hash of the secret is compared; ReadStore admits lowercase hex alone, the
            // form Poco's digestToHex produces.
            if (Sha256Hex(clientSecret) != client->secretSha256)
                return kZeidUnknownClient;
            if (!ScopesAllowed(*client, scope))
                return kZeidScopeRefused;
            // The account points into the store that lives in this block, so the reply text is
            // built before the block ends.
            account = store.FindAccount(userId);
            if (!account)
                return kZeidUnknownUser;
            return account->signedIn ? int32_t(kZeidOk) : int32_t(kZeidSignInRequired);
        }();

        if (status == kZeidOk)
            text = "{\"access_token\":" + JsonText(NewToken()) + ",\"token_type\":\"bearer\",\"expires_in\":86400," +
                   "\"email\":" + JsonText(account->email) + ",\"user_id\":" + JsonText(account->userId) + "}";
        else
            text = "{\"error\":" + std::to_string(status) + "}";
        Journal("fetchAccessToken client=" + std::string(clientId ? clientId : "") +
                " user=" + std::string(userId ? userId : "") + Status(status));
    }
    // Called after the lock is released, so the callback may call into the library again without
    // blocking on the non-recursive mutex.
    if (reply)
        reply(status, text.c_str());
    return status;
}

int32_t Zeid_releaseData(ZeidRef ref, int32_t reserved, char** data)
{
    std::lock_guard<std::mutex> lock(RefMutex());
    int32_t status = kZeidOk;
    // A successful erase both proves the pointer came from this very reference and unrecords it,
    // so a second release of the same pointer, or one from another reference, gives
    // kZeidInvalidArgument.
    if (!IsLive(ref))
        status = kZeidInvalidRef;
    else if (reserved != 0 || !data || !*data || ref->data.erase(*data) == 0)
        status = kZeidInvalidArgument;
    else {
        std::free(*data);
        *data = nullptr;
    }
    Journal("releaseData" + Status(status));
    return status;
}

int32_t Zeid_releaseRef(ZeidRef* ref)
{
    std::lock_guard<std::mutex> lock(RefMutex());
    if (!ref || !IsLive(*ref)) {
        Journal("releaseRef" + Status(kZeidInvalidRef));
        return kZeidInvalidRef;
    }
    ZeidRefRecord* record = *ref;
    // Counted before freeing, only for the journal line.
    const std::size_t unreleased = record->data.size();
    for (char* d : record->data)
        std::free(d);
    LiveRefs().erase(record);
    delete record;
    *ref = nullptr;
    Journal("releaseRef unreleasedData=" + std::to_string(unreleased) + Status(kZeidOk));
    return kZeidOk;
}

} // extern "C"
