#pragma once
#include "ZeidLib.h"

#include <cstdint>
#include <string>

class ZeidLoader;

/// The process-wide text that receives the access-token reply of the sign-in library.
std::string& ZeidTokenText();

/// One sign-in attempt: finds the user signed in on this device and fetches an access token for the
/// client; the reply lands in ZeidTokenText (). Progress and failures go to the log only; credentials
/// are never logged.
class ZeidConnect
{
public:
    /// An attempt through ZeidLoader::instance ().
    ZeidConnect(const std::string& clientId, const std::string& clientSecret, const std::string& scope,
                const std::string& deviceId, const std::string& userId, bool production);
    /// An attempt through the given loader.
    ZeidConnect(const std::string& clientId, const std::string& clientSecret, const std::string& scope,
                const std::string& deviceId, const std::string& userId, bool production,
                const ZeidLoader& loader);
    ~ZeidConnect();
    ZeidConnect(const ZeidConnect&) = delete;
    ZeidConnect& operator=(const ZeidConnect&) = delete;

    /// 0, or -606 when the library or its reference is unavailable. A user who cannot be found or a
    /// token that cannot be fetched is no failure: ZeidTokenText () is then left as it was.
    std::int32_t fetch();

    /// The text between the first "<UserID>" and the first "</UserID>"; empty (and logged) when either is
    /// missing or nothing lies between them.
    static std::string parseUserId(const std::string& text);

    /// Releases data returned by the library (when not null) and then the reference.
    void release(ZeidRef ref, char*& data);

private:
    const ZeidLoader& loader();
    void releaseData(ZeidRef ref, char*& data);
    /// Fetches a token for the user; a failure is logged with the text given, or as a refused secret.
    std::int32_t fetchToken(ZeidRef ref, const std::string& userId, const char* failure);
    static void onReply(std::int32_t status, const char* text);

    std::string fClientId;
    std::string fClientSecret;
    std::string fScope;
    std::string fDeviceId;
    std::string fUserId;
    bool fProduction;
    const ZeidLoader* fLoader;
    char* fDeviceIdCopy; ///< the heap copy of the device ID handed to the library
};
