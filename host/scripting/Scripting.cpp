/*
 * Implements the script manager. CreateScriptObject makes a bare host object. CallMethod and
 * AccessProperty first refuse a gone object, then pass the request to Dispatch. Dispatch creates a
 * fresh provider for each class registered for the provider service, in the order ServiceProviders
 * lists them, and stops at the first answer other than kScriptNotHandledError.
 */
#include "Scripting.h"

#include "ObjectModel.h"

#include <atomic>

namespace {

/// A script object of the host, counted on its own.
class HostScriptObject final : public IScript
{
public:
    // Answers only IID_ISCRIPT and uses the default IsGone; the count starts at 1 for the
    // reference CreateScriptObject returns.
    explicit HostScriptObject(ScriptID type) : fType(type) {}

    IPMUnknown* QueryInterface(PMIID iid) const override
    {
        if (iid != PMIID(IID_ISCRIPT))
            return nullptr;
        AddRef();
        return const_cast<HostScriptObject*>(this);
    }
    void AddRef() const override { fCount.fetch_add(1, std::memory_order_relaxed); }
    void Release() const override
    {
        if (fCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }
    ScriptID GetObjectType() const override { return fType; }

private:
    ~HostScriptObject() = default;
    const ScriptID fType;
    mutable std::atomic<int32> fCount{1};
};

template <class Call>
ErrorCode Dispatch(Call call)
{
    // Providers are created anew on every call; a class that yields no IScriptProvider is skipped.
    // Any answer but not-handled, an error included, ends the search, so later providers never see
    // that request.
    for (ClassID cls : ObjectModel::Instance().ServiceProviders(ServiceID(kScriptProviderService))) {
        InterfacePtr<IScriptProvider> provider(
            static_cast<IScriptProvider*>(ObjectModel::Instance().CreateObject(cls, PMIID(IID_ISCRIPTPROVIDER))));
        if (!provider)
            continue;
        const ErrorCode result = call(provider.get());
        if (result != kScriptNotHandledError)
            return result;
    }
    return kScriptNotHandledError;
}

} // namespace

namespace Scripting {

IScript* CreateScriptObject(ScriptID type)
{
    return new HostScriptObject(type);
}

ErrorCode CallMethod(IScript* object, ScriptID method, IScriptRequestData* data)
{
    // A null object skips this check and reaches the providers as null.
    if (object && object->IsGone())
        return kScriptObjectGoneError;
    return Dispatch([&](IScriptProvider* p) { return p->HandleMethod(method, data, object); });
}

ErrorCode AccessProperty(IScript* object, ScriptID property, IScriptRequestData* data)
{
    if (object && object->IsGone())
        return kScriptObjectGoneError;
    return Dispatch([&](IScriptProvider* p) { return p->AccessProperty(property, data, object); });
}

} // namespace Scripting
