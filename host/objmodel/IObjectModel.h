#pragma once
#include "FactoryTypes.h"
#include "HostIDs.h"

#include <cstdint>

/// The host's object-model service on the session: plug-ins register their implementation links and
/// factories here, and objects of boss classes are created through it.
class IObjectModel : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IOBJECTMODEL);

    virtual void RegisterImplementationLink(PluginID plugin, int32 id, intptr_t value) = 0;
    virtual void RegisterFactory(PluginID plugin, ImplementationID impl, ImplementationCreateFunc create,
                                 ImplementationDestroyFunc destroy, ImplementationSizeFunc size,
                                 ImplementationReadWriteFunc readWrite, intptr_t word1, intptr_t word2) = 0;
    /// A new object of the class, asked for the interface (one reference); null when either is unknown.
    virtual IPMUnknown* CreateObject(ClassID cls, PMIID iid) = 0;
};

/// The session's object-model service (borrowed; null before the host starts).
PUBLIC_DECL IObjectModel* GetObjectModelInstance();
