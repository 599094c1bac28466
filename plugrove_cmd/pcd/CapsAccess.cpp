/*
 * Fills and uses the CapsAccess call table. Library binds every function pointer to the linked
 * korvane_caps function and leaves both session handles at 0. Domains, Keys and Value pick the
 * store route or the payload route through StoreRoute. Payload reads without a payload handle
 * return kNoPayloadHandle without calling the library. Value reads always leave the output empty
 * when the read fails or gives no text.
 */
#include "CapsAccess.h"

namespace RoZavirod {

const char* const CapsAccess::kPayloadCollection = "KespDataCollectionActingAsADomain";

CapsAccess CapsAccess::Library()
{
    CapsAccess a;
    a.pcdOpenSessionNoCreate = &::pcdOpenSessionNoCreate;
    a.pcdCloseSession = &::pcdCloseSession;
    a.capsOpenSession = &::capsOpenSession;
    a.capsCloseSession = &::capsCloseSession;
    a.pcdGetDomainDataSubdomains = &::pcdGetDomainDataSubdomains;
    a.pcdGetDomainDataKeys = &::pcdGetDomainDataKeys;
    a.pcdGetDomainData = &::pcdGetDomainData;
    a.capsGetPayloadData = &::capsGetPayloadData;
    a.capsGetCollectionPayloads = &::capsGetCollectionPayloads;
    a.capsGetPayloadDataKeys = &::capsGetPayloadDataKeys;
    a.capsGetLastModTime = &::capsGetLastModTime;
    a.pcdGetLastModTime = &::pcdGetLastModTime;
    return a;
}

std::int32_t CapsAccess::Domains(const char*** names) const
{
    // With the master flag and a nonzero kind, the domains are the store's subdomains of the
    // connector's own kind.
    if (StoreRoute())
        return StoreDomains(kind, names);
    if (!payload)
        return kNoPayloadHandle;
    // The payload route lists the payloads of the collection named kPayloadCollection, of
    // collection kind 4.
    return capsGetCollectionPayloads(payload, kPayloadCollectionKind, kPayloadCollection, names);
}

std::int32_t CapsAccess::Keys(const char* domain, const char*** keys) const
{
    if (StoreRoute())
        return pcdGetDomainDataKeys(store, kind, domain, keys);
    if (!payload)
        return kNoPayloadHandle;
    // The payload call takes the domain before the kind, the reverse of the store call above.
    return capsGetPayloadDataKeys(payload, domain, kind, keys);
}

std::int32_t CapsAccess::Value(const char* domain, const char* key, SoString& value) const
{
    return StoreRoute() ? StoreValue(domain, key, value) : PayloadValue(domain, key, value);
}

std::int32_t CapsAccess::StoreDomains(std::int32_t ofKind, const char*** names) const
{
    return pcdGetDomainDataSubdomains(store, ofKind, names);
}

std::int32_t CapsAccess::StoreValue(const char* domain, const char* key, SoString& value) const
{
    const char* text = nullptr;
    const std::int32_t status = pcdGetDomainData(store, kind, domain, key, &text);
    // Any nonzero status or null text gives an empty value, so the caller never keeps text from an
    // earlier read; the status is returned unchanged.
    value = status == 0 && text ? text : "";
    return status;
}

std::int32_t CapsAccess::PayloadValue(const char* domain, const char* key, SoString& value) const
{
    // The value is cleared first so that the early return below also leaves it empty.
    value = "";
    if (!payload)
        return kNoPayloadHandle;
    const char* text = nullptr;
    const std::int32_t status = capsGetPayloadData(payload, domain, 0, key, &text);
    if (status == 0 && text)
        value = text;
    return status;
}

} // namespace RoZavirod
