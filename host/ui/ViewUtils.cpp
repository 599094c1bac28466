/*
 * Provides the view-utilities interface on kUtilsBoss and records, per document database, how
 * often views were invalidated. A start hook registers the factory and adds the interface to the
 * class, and a stop hook clears the counts. InvalidateViews only increments a counter under the
 * shared mutex, and DocumentViews::CountInvalidations reads it under the same lock.
 */
#include "CPMUnknown.h"
#include "HostFactories.h"
#include "HostStartHooks.h"
#include "Host.h"
#include "DocumentUtils.h"
#include "IControlView.h"
#include "IDocument.h"
#include "IViewUtils.h"
#include "PersistUtils.h"

#include <map>
#include <mutex>

namespace {

struct ViewState
{
    std::mutex mutex;
    // Keyed by the document's database pointer; documents without a database are never counted.
    std::map<const IDataBase*, int32> invalidations;
};

ViewState& State()
{
    // Never destroyed: the host may be stopped from a static destructor.
    static auto& state = *new ViewState();
    return state;
}

class ViewUtils : public CPMUnknown<IViewUtils>
{
public:
    explicit ViewUtils(IPMUnknown* boss) : CPMUnknown<IViewUtils>(boss) {}

    // Nothing is redrawn; the call only increments the document's count.
    void InvalidateViews(const IDocument* document) override
    {
        IDataBase* db = ::GetDataBase(document);
        if (!db)
            return;
        std::lock_guard<std::mutex> lock(State().mutex);
        ++State().invalidations[db];
    }

    // Returns the front document without adding a reference, unlike the Query methods below.
    IDocument* GetFrontDocument() const override { return DocumentUtils::GetFrontDocument(); }

    // The session boss's control view is queried only while a front document exists; the caller
    // owns the reference QueryInterface added.
    IControlView* QueryFrontView() const override
    {
        BossObject* session = Host::SessionBoss();
        if (!session || !DocumentUtils::GetFrontDocument())
            return nullptr;
        return static_cast<IControlView*>(session->QueryInterface(PMIID(IID_ICONTROLVIEW)));
    }

    // The AddRef gives the caller a reference to release, as the Query name implies.
    IDocument* QueryFrontLayoutDocument() const override
    {
        IDocument* front = DocumentUtils::GetFrontDocument();
        if (front)
            front->AddRef();
        return front;
    }
};

void RegisterViewUtils()
{
    HostFactories::Register<ViewUtils>(kViewUtilsImpl);
    ObjectModel::Instance().AddInterfaceToClass(ClassID(kUtilsBoss), PMIID(IID_IVIEWUTILS),
                                                ImplementationID(kViewUtilsImpl));
}

void ForgetViews()
{
    std::lock_guard<std::mutex> lock(State().mutex);
    State().invalidations.clear();
}

// With &&, the stop hook is added only when the start hook was accepted.
const bool gHooked = HostStartHooks::Add(&RegisterViewUtils) && Host::AddStopHook(&ForgetViews);

} // namespace

namespace DocumentViews {

// Returns 0 for a database that was never invalidated or after the counts are cleared.
int32 CountInvalidations(const IDataBase* document)
{
    std::lock_guard<std::mutex> lock(State().mutex);
    auto it = State().invalidations.find(document);
    return it == State().invalidations.end() ? 0 : it->second;
}

} // namespace DocumentViews
