/*
 * Holds the show-formulas flag and the target document for the set-formula-settings command, set
 * together through Set.
 */
#include "ICalcenzaSetFormulaSettingsCmdData.h"

#include "CPMUnknown.h"
#include "ImplementationFactory.h"

/// The flag and the document of a set-formula-settings command.
class CalcenzaSetFormulaSettingsCmdData : public CPMUnknown<ICalcenzaSetFormulaSettingsCmdData>
{
public:
    explicit CalcenzaSetFormulaSettingsCmdData(IPMUnknown* boss)
        : CPMUnknown<ICalcenzaSetFormulaSettingsCmdData>(boss)
    {
    }

    UIDRef GetDocument() const override { return fDocument; }
    bool16 GetShowFormulas() const override { return fShow; }
    void Set(bool16 showFormulas, const UIDRef& document) override
    {
        fShow = showFormulas;
        fDocument = document;
    }

private:
    // gNull stands for the session, so a command that is never given a document changes the
    // session's settings.
    UIDRef fDocument = UIDRef::gNull;
    // Unless Set is called, the command shows formulas.
    bool16 fShow = kTrue;
};

CREATE_PMINTERFACE(CalcenzaSetFormulaSettingsCmdData, kCalcenzaSetFormulaSettingsCmdDataImpl);
