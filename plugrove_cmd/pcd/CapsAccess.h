#pragma once
#include "SoString.h"
#include "korvane_caps.h"

#include <cstdint>

namespace RoZavirod {

/// A connector's call table: the korvane_caps functions, the store and payload handles (0 when not open),
/// the kind and the master flag. The read helpers choose the route: with the master flag and a kind
/// other than 0 the store's domains of that kind, otherwise the payload collection that acts as a domain.
struct CapsAccess
{
    decltype(&::pcdOpenSessionNoCreate) pcdOpenSessionNoCreate = nullptr;
    decltype(&::pcdCloseSession) pcdCloseSession = nullptr;
    decltype(&::capsOpenSession) capsOpenSession = nullptr;
    decltype(&::capsCloseSession) capsCloseSession = nullptr;
    decltype(&::pcdGetDomainDataSubdomains) pcdGetDomainDataSubdomains = nullptr;
    decltype(&::pcdGetDomainDataKeys) pcdGetDomainDataKeys = nullptr;
    decltype(&::pcdGetDomainData) pcdGetDomainData = nullptr;
    decltype(&::capsGetPayloadData) capsGetPayloadData = nullptr;
    decltype(&::capsGetCollectionPayloads) capsGetCollectionPayloads = nullptr;
    decltype(&::capsGetPayloadDataKeys) capsGetPayloadDataKeys = nullptr;
    decltype(&::capsGetLastModTime) capsGetLastModTime = nullptr;
    decltype(&::pcdGetLastModTime) pcdGetLastModTime = nullptr;

    PcdSessionHandle store = 0;
    CapsSessionHandle payload = 0;
    std::int32_t kind = 1;
    bool master = false;

    static const char* const kPayloadCollection; ///< "KespDataCollectionActingAsADomain"
    static constexpr std::int32_t kPayloadCollectionKind = 4;
    static constexpr std::int32_t kNoPayloadHandle = 9;

    /// The table of the linked korvane_caps library, nothing open.
    static CapsAccess Library();

    bool StoreRoute() const { return master && kind != 0; }

    /// The domains, keys and values by the route.
    std::int32_t Domains(const char*** names) const;
    std::int32_t Keys(const char* domain, const char*** keys) const;
    std::int32_t Value(const char* domain, const char* key, SoString& value) const;

    /// The store's domains of a kind, and a value read from the store with the connector's kind.
    std::int32_t StoreDomains(std::int32_t ofKind, const char*** names) const;
    std::int32_t StoreValue(const char* domain, const char* key, SoString& value) const;
    /// A value read from the payload store; kNoPayloadHandle without a payload handle.
    std::int32_t PayloadValue(const char* domain, const char* key, SoString& value) const;
};

} // namespace RoZavirod
