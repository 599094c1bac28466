#pragma once
#include "HostIDs.h"
#include "IPMUnknown.h"

/// The session's registry of services: each service is offered by the boss classes registered as its
/// providers (ObjectModel::AddServiceProvider), the first of them being its default provider.
class IServiceRegistry : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ISERVICEREGISTRY);

    /// The session's object of the service's default provider class (one reference; made on first request
    /// and kept for the session, so that every caller meets the same object); null when the service has no
    /// provider.
    virtual IPMUnknown* QueryDefaultServiceProvider(ServiceID service) const = 0;
    /// Number of provider classes of the service.
    virtual int32 GetServiceProviderCount(ServiceID service) const = 0;
};
