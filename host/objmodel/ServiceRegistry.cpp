/*
 * Implements IServiceRegistry for a boss: provider counts come straight from ObjectModel, and a
 * service's default provider, the first class registered for it, is created once per registry and
 * cached so every caller shares one object. RegisterServiceRegistry installs the factory under the
 * host's plug-in ID.
 */
#include "ServiceRegistry.h"

#include "CPMUnknown.h"
#include "FactoryTemplates.h"
#include "IServiceRegistry.h"
#include "InterfacePtr.h"
#include "ObjectModel.h"

#include <map>
#include <mutex>

namespace {

class ServiceRegistry : public CPMUnknown<IServiceRegistry>
{
public:
    explicit ServiceRegistry(IPMUnknown* boss) : CPMUnknown<IServiceRegistry>(boss) {}

    IPMUnknown* QueryDefaultServiceProvider(ServiceID service) const override
    {
        // Read before taking this registry's lock, so ObjectModel's mutex is never held together
        // with it.
        const std::vector<ClassID> providers = ObjectModel::Instance().ServiceProviders(service);
        if (providers.empty())
            return nullptr;
        std::lock_guard<std::mutex> lock(fMutex);
        InterfacePtr<IPMUnknown>& object = fObjects[providers.front()];
        // A failed creation leaves a null entry that is tried again on the next request.
        if (!object)
            object.reset(CreateObject(providers.front(), PMIID(IID_IPMUNKNOWN)));
        // The caller gets its own reference while the cache keeps one for the registry's lifetime.
        if (object)
            object->AddRef();
        return object.get();
    }

    int32 GetServiceProviderCount(ServiceID service) const override
    {
        return static_cast<int32>(ObjectModel::Instance().ServiceProviders(service).size());
    }

private:
    mutable std::mutex fMutex;
    /// The provider objects made so far, by class.
    mutable std::map<ClassID, InterfacePtr<IPMUnknown>> fObjects;
};

} // namespace

void RegisterServiceRegistry(ObjectModel& om)
{
    FactoryInfo info;
    info.plugin = kHostPluginID;
    info.impl = ImplementationID(kServiceRegistryImpl);
    info.create = &CreateImplementation<ServiceRegistry>;
    info.destroy = &DestroyImplementation<ServiceRegistry>;
    info.size = &SizeOfImplementation<ServiceRegistry>;
    om.RegisterFactory(info);
}
