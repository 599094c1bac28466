/*
 * Keeps documents in step with the formula feature through document signals. A new document first
 * copies the session workspace's show-formulas flag into its own workspace and then attaches the
 * document observer. An opened document only attaches it, and a document about to close detaches
 * it, so the observer watches a workspace only while its document is open. Each step does nothing
 * when the signal carries no document data or an interface is missing.
 */
#include "CResponder.h"
#include "CalcenzaID.h"
#include "DocumentUtils.h"
#include "ICalcenzaFormulaSettings.h"
#include "IDocumentSignalData.h"
#include "IObserver.h"
#include "ImplementationFactory.h"
#include "InterfacePtr.h"

/// Answers the document signals: a new document takes the session's show-formulas flag; the document
/// observer is attached while a document is open.
class CalcenzaDocResponder : public CResponder
{
public:
    explicit CalcenzaDocResponder(IPMUnknown* boss) : CResponder(boss) {}

    void Respond(ISignalMgr* signalMgr) override
    {
        if (!signalMgr)
            return;
        switch (signalMgr->GetServiceID().Get()) {
        case kNewDocSignalResponderService:
            CopySessionFormulaSettings(signalMgr);
            AttachDocObserver(signalMgr);
            break;
        case kAfterOpenDocSignalResponderService:
            AttachDocObserver(signalMgr);
            break;
        case kBeforeCloseDocSignalResponderService: {
            InterfacePtr<IObserver> observer(Document(signalMgr), PMIID(IID_ICALCENZADOCOBSERVER));
            if (observer)
                observer->AutoDetach();
            break;
        }
        default:
            break;
        }
    }

    virtual void CopySessionFormulaSettings(ISignalMgr* signalMgr)
    {
        InterfacePtr<IDocument> document(Document(signalMgr), PMIID(IID_IDOCUMENT));
        InterfacePtr<ICalcenzaFormulaSettings> session(
            static_cast<ICalcenzaFormulaSettings*>(SessionData::QuerySessionWorkSpace(PMIID(IID_ICALCENZAFORMULASETTINGS))));
        // Without either end there is nothing to copy, and the document keeps whatever flag its
        // workspace already holds.
        if (!document || !session)
            return;
        InterfacePtr<ICalcenzaFormulaSettings> settings(document->GetDocWorkSpace(), PMIID(IID_ICALCENZAFORMULASETTINGS));
        if (settings)
            settings->SetShowFormulas(session->GetShowFormulas());
    }

    virtual void AttachDocObserver(ISignalMgr* signalMgr)
    {
        InterfacePtr<IObserver> observer(Document(signalMgr), PMIID(IID_ICALCENZADOCOBSERVER));
        if (observer)
            observer->AutoAttach();
    }

private:
    // gNull when the signal manager carries no document signal data.
    static UIDRef Document(ISignalMgr* signalMgr)
    {
        InterfacePtr<IDocumentSignalData> data(signalMgr, PMIID(IID_IDOCUMENTSIGNALDATA));
        return data ? data->GetDocument() : UIDRef::gNull;
    }
};

CREATE_PMINTERFACE(CalcenzaDocResponder, kCalcenzaDocResponderImpl);
