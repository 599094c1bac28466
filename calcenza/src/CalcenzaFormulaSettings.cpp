/*
 * Holds one persistent flag, on by default, that says whether formulas are shown. ReadWrite
 * streams the flag, and SetShowFormulas marks the object dirty only when the value really changes.
 */
#include "ICalcenzaFormulaSettings.h"

#include "CPMUnknown.h"
#include "IPMStream.h"
#include "ImplementationFactory.h"

/// The show-formulas flag of a workspace (persistent).
class CalcenzaFormulaSettings : public CPMUnknown<ICalcenzaFormulaSettings>
{
public:
    explicit CalcenzaFormulaSettings(IPMUnknown* boss) : CPMUnknown<ICalcenzaFormulaSettings>(boss) {}

    bool16 GetShowFormulas() const override { return fShow; }
    void SetShowFormulas(bool16 show) override
    {
        // Compares truth values, so any nonzero input counts as kTrue and causes no dirtying when
        // the flag is already on.
        if ((show != 0) == (fShow != 0))
            return;
        PreDirty();
        fShow = show ? kTrue : kFalse;
    }

    void ReadWrite(IPMStream* stream, ImplementationID) { stream->XferBool(fShow); }

private:
    bool16 fShow = kTrue;
};

CREATE_PERSIST_PMINTERFACE(CalcenzaFormulaSettings, kCalcenzaFormulaSettingsImpl);
