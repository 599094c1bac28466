#pragma once
/// The maker's product-configuration library: read access to the product-configuration store (domains of
/// keys and values, by kind) and to the payload store (collections of payload domains).
///
/// The stores are the files "pcd.xml" and "caps.xml" in <common application data>/Korvane/PCD/. A session
/// reads its store when it is opened and answers from that picture until it is closed. Every function
/// returns an int32 status, 0 = success. Lists are arrays of C strings ending with a null entry; they and
/// the texts stay owned by the session and remain valid until the session is closed.

#include <stdint.h>

#if defined(__GNUC__)
#define KORVANE_CAPS_API __attribute__((visibility("default")))
#else
#define KORVANE_CAPS_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/// A session handle; 0 is never a session.
typedef uint32_t PcdSessionHandle;
typedef uint32_t CapsSessionHandle;

enum {
    kCapsOk = 0,
    kCapsInvalidArgument = 1,
    kCapsInvalidSession = 2,
    kCapsStoreMissing = 3,       /* the store file does not exist */
    kCapsStoreDamaged = 4,       /* the store file cannot be read or breaks the format */
    kCapsDomainNotFound = 5,
    kCapsKeyNotFound = 6,
    kCapsCollectionNotFound = 7,
    kCapsNoData = 8,             /* the store holds no domain of that kind */
    kCapsNoPayloadSession = 9
};

/// Opens a session on the existing product-configuration store; kCapsStoreMissing when there is none.
KORVANE_CAPS_API int32_t pcdOpenSessionNoCreate(PcdSessionHandle* session);
KORVANE_CAPS_API int32_t pcdCloseSession(PcdSessionHandle session);
/// Opens a session on the payload store; a store without a file is empty.
KORVANE_CAPS_API int32_t capsOpenSession(CapsSessionHandle* session);
KORVANE_CAPS_API int32_t capsCloseSession(CapsSessionHandle session);

/// The names of the domains of a kind, in store order.
KORVANE_CAPS_API int32_t pcdGetDomainDataSubdomains(PcdSessionHandle session, int32_t kind, const char*** names);
/// The key names of a domain, in store order.
KORVANE_CAPS_API int32_t pcdGetDomainDataKeys(PcdSessionHandle session, int32_t kind, const char* domain,
                                              const char*** keys);
KORVANE_CAPS_API int32_t pcdGetDomainData(PcdSessionHandle session, int32_t kind, const char* domain,
                                          const char* key, const char** value);

/// The value of a key of a payload domain (the reserved argument must be 0).
KORVANE_CAPS_API int32_t capsGetPayloadData(CapsSessionHandle session, const char* domain, int32_t reserved,
                                            const char* key, const char** value);
/// The payload domains of a collection of a kind.
KORVANE_CAPS_API int32_t capsGetCollectionPayloads(CapsSessionHandle session, int32_t kind,
                                                   const char* collection, const char*** domains);
/// The key names of a payload domain of a kind.
KORVANE_CAPS_API int32_t capsGetPayloadDataKeys(CapsSessionHandle session, const char* domain, int32_t kind,
                                                const char*** keys);

/// The last modification time of the payload store or the product-configuration store, in seconds since
/// 1970 (UTC); kCapsStoreMissing when the file does not exist.
KORVANE_CAPS_API int32_t capsGetLastModTime(uint32_t* time);
KORVANE_CAPS_API int32_t pcdGetLastModTime(uint32_t* time);

#ifdef __cplusplus
}
#endif
