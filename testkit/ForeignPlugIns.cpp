#include "ForeignPlugIns.h"

#include "BossObject.h"
#include "Host.h"

namespace {

/// Present, and nothing more.
class SessionStandIn : public CPMUnknown<IPMUnknown>
{
public:
    explicit SessionStandIn(IPMUnknown* boss) : CPMUnknown<IPMUnknown>(boss) {}
};

} // namespace

namespace testkit {

ScopedSessionInterface::ScopedSessionInterface(PMIID iid) : fIID(iid)
{
    FactoryInfo info;
    info.plugin = kTestkitPluginID;
    info.impl = ImplementationID(kSessionStandInImpl);
    info.create = &CreateImplementation<SessionStandIn>;
    info.destroy = &DestroyImplementation<SessionStandIn>;
    info.size = &SizeOfImplementation<SessionStandIn>;
    ObjectModel::Instance().RegisterFactory(info);
    // Without a session boss the factory is still registered, but no interface is added.
    if (BossObject* session = Host::SessionBoss())
        session->AddInterface(fIID, ImplementationID(kSessionStandInImpl));
}

ScopedSessionInterface::~ScopedSessionInterface()
{
    if (BossObject* session = Host::SessionBoss())
        session->RemoveInterface(fIID);
}

} // namespace testkit
