/*
 * Hands a document signal to every responder class registered for the signal's service. It passes
 * one reference-counted object that offers both the signal manager interface and the document data
 * interface.
 */
#include "DocumentSignals.h"

#include "IDocumentSignalData.h"
#include "IResponder.h"
#include "InterfacePtr.h"
#include "ObjectModel.h"

#include <atomic>

namespace {

/// One document signal on its way: the signal and its document.
class DocumentSignalMgr final : public ISignalMgr, public IDocumentSignalData
{
public:
    DocumentSignalMgr(ServiceID signal, const UIDRef& document) : fSignal(signal), fDocument(document) {}

    IPMUnknown* QueryInterface(PMIID iid) const override
    {
        IPMUnknown* face = nullptr;
        if (iid == PMIID(IID_ISIGNALMGR))
            face = static_cast<ISignalMgr*>(const_cast<DocumentSignalMgr*>(this));
        else if (iid == PMIID(IID_IDOCUMENTSIGNALDATA))
            face = static_cast<IDocumentSignalData*>(const_cast<DocumentSignalMgr*>(this));
        // A reference is added only when an interface is found; an unknown iid gives null and
        // leaves the count alone.
        if (face)
            AddRef();
        return face;
    }
    void AddRef() const override { fCount.fetch_add(1, std::memory_order_relaxed); }
    void Release() const override
    {
        // The count starts at one for its creator, and the call that takes it from one to zero
        // deletes the object, which is why the destructor is private.
        if (fCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }

    ServiceID GetServiceID() const override { return fSignal; }
    UIDRef GetDocument() const override { return fDocument; }

private:
    ~DocumentSignalMgr() = default;
    const ServiceID fSignal;
    const UIDRef fDocument;
    mutable std::atomic<int32> fCount{1};
};

} // namespace

namespace DocumentSignals {

int32 Send(ServiceID signal, const UIDRef& document)
{
    InterfacePtr<DocumentSignalMgr> mgr(new DocumentSignalMgr(signal, document));
    int32 asked = 0;
    for (ClassID cls : ObjectModel::Instance().ServiceProviders(signal)) {
        InterfacePtr<IResponder> responder(
            static_cast<IResponder*>(ObjectModel::Instance().CreateObject(cls, PMIID(IID_IRESPONDER))));
        // A provider class that cannot make an IResponder is skipped and not counted in the
        // result.
        if (!responder)
            continue;
        responder->Respond(static_cast<ISignalMgr*>(mgr.get()));
        ++asked;
    }
    return asked;
}

} // namespace DocumentSignals
