#pragma once
#include "CalcenzaID.h"
#include "IPMUnknown.h"
#include "UIDRef.h"

/// The data of the set-formula-settings command: the new show-formulas flag and the document whose flag
/// it is (gNull: the session's).
class ICalcenzaSetFormulaSettingsCmdData : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ICALCENZASETFORMULASETTINGSCMDDATA);

    virtual UIDRef GetDocument() const = 0;
    virtual bool16 GetShowFormulas() const = 0;
    virtual void Set(bool16 showFormulas, const UIDRef& document) = 0;
};
