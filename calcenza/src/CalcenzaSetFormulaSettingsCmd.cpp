/*
 * Sets whether formulas are shown, either for one document or, when the command names no document,
 * for the session. SetUpTarget picks the database to change from the command data's document. Do
 * writes the flag into the settings on that document's workspace. DoNotify tells the document's
 * subject about the change; a change to the session notifies nobody. Document and WorkSpace both
 * map a missing document to the session.
 */
#include "Command.h"
#include "DocumentUtils.h"
#include "ICalcenzaFormulaSettings.h"
#include "ICalcenzaSetFormulaSettingsCmdData.h"
#include "ISubject.h"
#include "ImplementationFactory.h"
#include "InterfacePtr.h"

/// Switches the show-formulas flag of a document (or, for no document, of the session) and tells the
/// document's observers.
class CalcenzaSetFormulaSettingsCmd : public Command
{
public:
    explicit CalcenzaSetFormulaSettingsCmd(IPMUnknown* boss) : Command(boss) {}

protected:
    void SetUpTarget() override
    {
        const UIDRef document = Document();
        // With no document the command targets the session database; otherwise it targets the
        // database of the document it changes.
        SetTarget(document == UIDRef::gNull ? SessionData::GetSessionDataBase() : document.GetDataBase());
    }

    void Do() override
    {
        InterfacePtr<ICalcenzaSetFormulaSettingsCmdData> data(this, PMIID(IID_ICALCENZASETFORMULASETTINGSCMDDATA));
        if (!data)
            return;
        // If the document has no IDocument, WorkSpace yields gNull, the settings cannot be had and
        // nothing is changed.
        InterfacePtr<ICalcenzaFormulaSettings> settings(WorkSpace(data->GetDocument()),
                                                        PMIID(IID_ICALCENZAFORMULASETTINGS));
        if (settings)
            settings->SetShowFormulas(data->GetShowFormulas());
    }

    void DoNotify() override
    {
        const UIDRef document = Document();
        // Session settings have no document subject, so no notification goes out for them.
        if (document == UIDRef::gNull)
            return;
        InterfacePtr<ISubject> subject(WorkSpace(document), PMIID(IID_ISUBJECT));
        if (subject)
            subject->ModelChange(ClassID(kCalcenzaShowFormulasChangeID), PMIID(IID_ICALCENZAFORMULASETTINGS),
                                 static_cast<ICommand*>(this));
    }

    PMString* CreateName() override
    {
        InterfacePtr<ICalcenzaSetFormulaSettingsCmdData> data(this, PMIID(IID_ICALCENZASETFORMULASETTINGSCMDDATA));
        // Without command data the name is that of showing formulas.
        PMString* name = new PMString(!data || data->GetShowFormulas() ? "ShowFormulaCmd" : "HideFormulaCmd");
        name->Translate();
        return name;
    }

private:
    // Gives gNull when the command has no data, which the callers treat as the session.
    UIDRef Document() const
    {
        InterfacePtr<ICalcenzaSetFormulaSettingsCmdData> data(this, PMIID(IID_ICALCENZASETFORMULASETTINGSCMDDATA));
        return data ? data->GetDocument() : UIDRef::gNull;
    }

    /// The workspace of a document, or the session's for none.
    static UIDRef WorkSpace(const UIDRef& document)
    {
        if (document == UIDRef::gNull)
            return SessionData::GetSessionWorkSpace();
        InterfacePtr<IDocument> doc(document, PMIID(IID_IDOCUMENT));
        return doc ? doc->GetDocWorkSpace() : UIDRef::gNull;
    }
};

CREATE_PMINTERFACE(CalcenzaSetFormulaSettingsCmd, kCalcenzaSetFormulaSettingsCmdImpl);
