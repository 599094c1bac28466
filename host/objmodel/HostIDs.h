#pragma once
#include "IDs.h"

/// IDs the host stand-in gives its own classes, interfaces and implementations.
enum : uint32 {
    // Interfaces
    IID_ISESSION = 0x10,
    IID_IERRORSTRINGSERVICE = 0x11,
    IID_IOBJECTMODEL = 0x104,
    /// The session's service registry (IServiceRegistry).
    IID_ISERVICEREGISTRY = 0x120,

    // Boss classes
    kSessionBoss = 0x10,
    kUtilsBoss = 0x11,

    // Implementations
    kSessionImpl = 0x10,
    kObjectModelImpl = 0x11,
    kServiceRegistryImpl = 0x12,

    // Services
    kErrorStringService = 0x10,
};

/// The plug-in ID under which the host registers its own implementations.
constexpr PluginID kHostPluginID(0x1);
