#pragma once
#include "CalcenzaID.h"
#include "IPMUnknown.h"

/// Whether formula text is marked (on the session workspace, the default for new documents, and on every
/// document's workspace). The interface ID is also the protocol of the show-formulas broadcast.
class ICalcenzaFormulaSettings : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ICALCENZAFORMULASETTINGS);

    virtual bool16 GetShowFormulas() const = 0;
    /// Marks the settings changed before a different value is stored; an equal one changes nothing.
    virtual void SetShowFormulas(bool16 show) = 0;
};
