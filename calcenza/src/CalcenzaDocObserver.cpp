/*
 * Redraws a document's views whenever a change is broadcast on the document workspace's subject
 * under the formula-settings protocol. The responder calls AutoAttach when a document is created
 * or opened and AutoDetach before it closes. Both find the subject through QueryWorkSpaceSubject,
 * so the boss must also carry an IDocument.
 */
#include "CObserver.h"
#include "CalcenzaID.h"
#include "IDocument.h"
#include "ISession.h"
#include "ISubject.h"
#include "IViewUtils.h"
#include "ImplementationFactory.h"
#include "InterfacePtr.h"

/// Has a document's views redrawn when its show-formulas flag changes. It attaches to the subject of the
/// document's workspace while the document is open.
class CalcenzaDocObserver : public CObserver
{
public:
    explicit CalcenzaDocObserver(IPMUnknown* boss) : CObserver(boss, PMIID(IID_IOBSERVER)) {}

    void AutoAttach() override
    {
        CObserver::AutoAttach();
        // The IsAttached check makes a repeated AutoAttach harmless instead of registering the
        // observer twice.
        InterfacePtr<ISubject> subject(QueryWorkSpaceSubject());
        if (subject && !subject->IsAttached(this, Protocol(), ObserverIID()))
            subject->AttachObserver(this, Protocol(), ObserverIID());
    }

    void AutoDetach() override
    {
        // Detaching before the base class runs mirrors the order of AutoAttach.
        InterfacePtr<ISubject> subject(QueryWorkSpaceSubject());
        if (subject && subject->IsAttached(this, Protocol(), ObserverIID()))
            subject->DetachObserver(this, Protocol(), ObserverIID());
        CObserver::AutoDetach();
    }

    void Update(const ClassID&, ISubject*, const PMIID& protocol, void* changedBy) override
    {
        // Broadcasts without a changedBy object are skipped along with those of other protocols.
        if (!changedBy || protocol != Protocol())
            return;
        InterfacePtr<IDocument> document(this, PMIID(IID_IDOCUMENT));
        InterfacePtr<IViewUtils> views(UtilsBoss::QueryUtils<IViewUtils>());
        if (document && views)
            views->InvalidateViews(document.get());
    }

private:
    static PMIID Protocol() { return PMIID(IID_ICALCENZAFORMULASETTINGS); }
    static PMIID ObserverIID() { return PMIID(IID_ICALCENZADOCOBSERVER); }

    // Null when the boss has no IDocument; otherwise the workspace's ISubject, which the caller
    // holds in an InterfacePtr.
    ISubject* QueryWorkSpaceSubject() const
    {
        InterfacePtr<IDocument> document(this, PMIID(IID_IDOCUMENT));
        return document ? static_cast<ISubject*>(document->GetDocWorkSpace().Instantiate(PMIID(IID_ISUBJECT)))
                        : nullptr;
    }
};

CREATE_PMINTERFACE(CalcenzaDocObserver, kCalcenzaDocObserverImpl);
