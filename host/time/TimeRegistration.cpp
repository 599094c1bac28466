/*
 * Registers the factory for the host's IntData during host start, through a hook added at static
 * initialization. After that, a plug-in can bind kIntDataImpl to a boss, and each object holds one
 * integer that starts at 0.
 */
#include "CPMUnknown.h"
#include "FactoryTemplates.h"
#include "HostIDs.h"
#include "HostStartHooks.h"
#include "IIntData.h"
#include "ObjectModel.h"

#include <atomic>

namespace {

class IntData : public CPMUnknown<IIntData>
{
public:
    explicit IntData(IPMUnknown* boss) : CPMUnknown<IIntData>(boss) {}
    void Set(int32 value) override { fValue.store(value); }
    int32 GetInt() const override { return fValue.load(); }

private:
    // Atomic, so Set and GetInt can be called from different threads.
    std::atomic<int32> fValue{0};
};

void RegisterTimeArea()
{
    FactoryInfo info;
    info.plugin = kHostPluginID;
    info.impl = ImplementationID(kIntDataImpl);
    info.create = &CreateImplementation<IntData>;
    info.destroy = &DestroyImplementation<IntData>;
    info.size = &SizeOfImplementation<IntData>;
    ObjectModel::Instance().RegisterFactory(info);
}

// The hook is added when this file's statics are initialized.
const bool gRegistered = HostStartHooks::Add(&RegisterTimeArea);

} // namespace
