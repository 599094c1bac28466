/*
 * Runs one sign-in through the functions that the loader resolved. It creates a library reference
 * from a heap copy of the device ID and asks for the default user. When that or its token fails,
 * it asks for the device's accounts instead. The user ID taken from the returned text goes to
 * fetchAccessToken, whose callback stores a successful reply in the process-wide ZeidTokenText. At
 * the end, the returned data and the reference are released, and messages go to the core library
 * log, filtered by level.
 */
#include "ZeidConnect.h"

#include "CoreLibraryLog.h"
#include "ZeidClientSettings.h"
#include "ZeidLoader.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// The values are what IsLogLevelEnabled and Log switch on; any kind that is not 1, 2 or 3 logs as
// debug.
enum LogKind { kError = 1, kWarn = 2, kInfo = 3, kDebug = 4 };

void Log(int kind, const std::string& message)
{
    if (!IsLogLevelEnabled(kind))
        return;
    switch (kind) {
    case kError: LogError(message.c_str()); break;
    case kWarn: LogWarn(message.c_str()); break;
    case kInfo: LogInfo(message.c_str()); break;
    default: LogDebug(message.c_str()); break;
    }
}

// The status is only appended to the text when the level is enabled.
void Log(int kind, const std::string& message, std::int32_t status)
{
    if (IsLogLevelEnabled(kind))
        Log(kind, message + std::to_string(status));
}

// Throws std::bad_alloc instead of returning null; the destructor frees the copy.
char* HeapCopy(const std::string& text)
{
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (!copy)
        throw std::bad_alloc();
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

} // namespace

// A function-local static, built at its first call. onReply writes it and ZeidCredentials reads it
// after a fetch.
std::string& ZeidTokenText()
{
    static std::string text;
    return text;
}

ZeidConnect::ZeidConnect(const std::string& clientId, const std::string& clientSecret, const std::string& scope,
                         const std::string& deviceId, const std::string& userId, bool production)
    : fClientId(clientId), fClientSecret(clientSecret), fScope(scope), fDeviceId(deviceId), fUserId(userId),
      fProduction(production), fLoader(nullptr), fDeviceIdCopy(HeapCopy(deviceId))
{
    // The sign-in library of this platform needs no per-thread set-up before its calls.
}

ZeidConnect::ZeidConnect(const std::string& clientId, const std::string& clientSecret, const std::string& scope,
                         const std::string& deviceId, const std::string& userId, bool production,
                         const ZeidLoader& loader)
    : ZeidConnect(clientId, clientSecret, scope, deviceId, userId, production)
{
    fLoader = &loader;
}

ZeidConnect::~ZeidConnect()
{
    std::free(fDeviceIdCopy);
}

// With no loader given, the process-wide loader is built at the first call.
const ZeidLoader& ZeidConnect::loader()
{
    if (!fLoader)
        fLoader = &ZeidLoader::instance();
    return *fLoader;
}

// Static so that it can be passed as a plain function pointer. A nonzero status leaves the text
// unchanged, while a null text with status 0 clears it.
void ZeidConnect::onReply(std::int32_t status, const char* text)
{
    if (status == 0)
        ZeidTokenText() = text ? text : "";
}

std::int32_t ZeidConnect::fetchToken(ZeidRef ref, const std::string& userId, const char* failure)
{
    const std::int32_t r = loader().fetchAccessToken(ref, fClientId.c_str(), fClientSecret.c_str(), userId.c_str(),
                                                     "", fScope.c_str(), &ZeidConnect::onReply);
    // The user was found: a refused secret is the command line's setting at fault, not the accounts.
    if (r == kZeidUnknownClient)
        Log(kError,
            std::string("Zeid - the sign-in service refused the client secret (") +
                ZeidClientSettings::secretSetting(fProduction) + "): ",
            r);
    else if (r != 0)
        Log(kError, failure, r);
    return r;
}

std::int32_t ZeidConnect::fetch()
{
    const ZeidLoader& lib = loader();
    if (!lib.isLoaded()) {
        Log(kError, "Failed to load ZeidLib library");
        // The same status is returned whether the library is missing or the reference cannot be
        // made.
        return -606;
    }
    ZeidRef ref = lib.createRef(fDeviceIdCopy, fProduction);
    if (!ref) {
        Log(kError, "Failed to create Zeid lib reference");
        return -606;
    }
    Log(kDebug, "Created Zeid Lib ref successfully.");
    char* data = nullptr;

    Log(kInfo, "Fetching Default Zeid User");
    std::int32_t r = lib.fetchDefaultUserInfoForClientId(ref, fClientId.c_str(), &data);
    if (r == 0) {
        Log(kDebug, "Zeid - fetchAccess token for default user");
        const std::string userId = parseUserId(data ? data : "");
        // r now holds the token status, so a failed token for the default user also falls through
        // to the accounts query.
        r = fetchToken(ref, userId, "Failed to fetch access token for default user: ");
    } else {
        Log(kWarn, "Failed to fetch default user. Any accounts on the system? Status is ", r);
    }
    // Reached when the default user could not be fetched or its token could not be fetched.
    if (r != 0) {
        // The default user's data is released before the variable takes the accounts.
        releaseData(ref, data);
        data = nullptr;
        const std::int32_t r2 = lib.fetchAccounts(ref, fClientId.c_str(), &data);
        if (r2 != 0) {
            Log(kWarn, "Failed to fetch accounts on device: ", r2);
        } else {
            const std::string accounts = data ? data : "";
            // The first and the last "<UserData" fall at the same place only when there is exactly
            // one; two accounts give two different positions.
            const std::size_t first = accounts.find("<UserData");
            if (first == std::string::npos) {
                Log(kError, "Zeid - couldn't find '<UserData' even though accounts in system");
            } else if (first != accounts.rfind("<UserData")) {
                Log(kDebug, "Zeid - more than one user account - ask user which one");
            } else {
                Log(kDebug, "Zeid - fetchAccess token for the one user on the device");
                const std::string userId = parseUserId(accounts);
                // Its status is not passed on; fetch returns 0 whether or not a token came back.
                fetchToken(ref, userId, "Failed to fetch access token: ");
            }
        }
    }
    // Runs on every path that got a reference, so data from either query and the reference are
    // both released.
    release(ref, data);
    return 0;
}

std::string ZeidConnect::parseUserId(const std::string& text)
{
    static const std::string open = "<UserID>";
    static const std::string close = "</UserID>";
    // Both tags are searched from the start, independently of each other.
    const std::size_t o = text.find(open);
    const std::size_t c = text.find(close);
    if (o == std::string::npos || c == std::string::npos) {
        Log(kError, "Zeid - could not find UserID tag in fetch accounts request");
        return {};
    }
    const std::size_t start = o + open.size();
    // Also covers a close tag that comes before the open tag. For "<UserID></UserID>", start is
    // the open position plus 8, which equals c.
    if (c <= start) {
        Log(kError, "Zeid - empty UserID tag or invalid XML in fetchAccounts request");
        return {};
    }
    return text.substr(start, c - start);
}

void ZeidConnect::releaseData(ZeidRef ref, char*& data)
{
    if (!data)
        return;
    const std::int32_t r = loader().releaseData(ref, 0, &data);
    if (r != 0)
        Log(kWarn, "Failed to release Zeid account data: ", r);
}

void ZeidConnect::release(ZeidRef ref, char*& data)
{
    releaseData(ref, data);
    const std::int32_t r = loader().releaseRef(&ref);
    if (r != 0)
        Log(kWarn, "Failed to release Zeid lib ref: ", r);
}
