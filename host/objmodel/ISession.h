#pragma once
#include "HostIDs.h"
#include "IPMUnknown.h"

#include <atomic>

/// The session of the running host: session-wide state lives on its boss.
class ISession : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ISESSION);
    /// Number of plug-ins the host has loaded.
    virtual int32 CountLoadedPlugIns() const = 0;
};

/// The session of the calling execution context (borrowed); null while no host runs.
PUBLIC_DECL ISession* GetExecutionContextSession();

/// The host's utilities boss.
namespace UtilsBoss {
/// The interface with the given ID on the utilities boss (one reference), or null.
PUBLIC_DECL IPMUnknown* QueryUtils(PMIID iid);
/// A count that grows whenever what QueryUtils answers may change (plug-ins loaded or unloaded,
/// interfaces added to or removed from bosses): whether an interface is there can be kept while the count
/// stays the same. The counter lives as long as the process, so a caller may keep the reference.
PUBLIC_DECL const std::atomic<uint64>& InterfaceGeneration();
template <class T>
T* QueryUtils()
{
    return static_cast<T*>(QueryUtils(PMIID(T::kDefaultIID)));
}
} // namespace UtilsBoss
