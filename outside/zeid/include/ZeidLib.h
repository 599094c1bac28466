#pragma once
/// The maker's sign-in library: the accounts signed in on this device and access tokens for registered
/// clients. Loaded at run time; every entry point has C linkage.
///
/// State: <local application data>/Korvane/Zeid/Zeid.xml (accounts and registered clients); every call is
/// recorded, without secrets, in Zeid.log beside it when that folder exists.

#include <stdbool.h>
#include <stdint.h>

#if defined(__GNUC__)
#define ZEID_API __attribute__((visibility("default")))
#else
#define ZEID_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/// A sign-in reference; null is no reference.
typedef struct ZeidRefRecord* ZeidRef;

/// Receives the reply of an access-token fetch: on status 0 the JSON text of the token, otherwise a JSON
/// error text. Called on the calling thread before Zeid_fetchAccessToken returns.
typedef void (*ZeidReplyCallback)(int32_t status, const char* text);

enum {
    kZeidOk = 0,
    kZeidInvalidArgument = 1,
    kZeidInvalidRef = 2,
    kZeidNoDefaultUser = 3,
    kZeidNoAccounts = 4,
    kZeidUnknownUser = 5,
    kZeidSignInRequired = 6,    /* the account's session on this device has ended */
    kZeidUnknownClient = 7,     /* client ID or secret not registered for the service */
    kZeidScopeRefused = 8,
    kZeidDataDamaged = 9
};

/// A reference for a device (its ID as text) on the production or the stage service; null on failure.
ZEID_API ZeidRef Zeid_createRef(const char* deviceId, bool production);
/// The default user of the device as "<UserData>" XML text, to be released with Zeid_releaseData.
ZEID_API int32_t Zeid_fetchDefaultUserInfoForClientId(ZeidRef ref, const char* clientId, char** data);
/// Every account of the device as "<Accounts>" XML text holding one "<UserData>" each.
ZEID_API int32_t Zeid_fetchAccounts(ZeidRef ref, const char* clientId, char** data);
/// Fetches an access token of the user for the client; the reply goes to the callback.
ZEID_API int32_t Zeid_fetchAccessToken(ZeidRef ref, const char* clientId, const char* clientSecret,
                                       const char* userId, const char* reserved, const char* scope,
                                       ZeidReplyCallback reply);
/// Releases data returned by the library and sets *data to null (the reserved argument must be 0).
ZEID_API int32_t Zeid_releaseData(ZeidRef ref, int32_t reserved, char** data);
/// Releases the reference and sets *ref to null.
ZEID_API int32_t Zeid_releaseRef(ZeidRef* ref);

typedef ZeidRef (*Zeid_createRef_t)(const char*, bool);
typedef int32_t (*Zeid_fetchDefaultUserInfoForClientId_t)(ZeidRef, const char*, char**);
typedef int32_t (*Zeid_fetchAccounts_t)(ZeidRef, const char*, char**);
typedef int32_t (*Zeid_fetchAccessToken_t)(ZeidRef, const char*, const char*, const char*, const char*,
                                           const char*, ZeidReplyCallback);
typedef int32_t (*Zeid_releaseData_t)(ZeidRef, int32_t, char**);
typedef int32_t (*Zeid_releaseRef_t)(ZeidRef*);

#ifdef __cplusplus
}
#endif
