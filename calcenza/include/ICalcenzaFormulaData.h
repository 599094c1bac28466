#pragma once
#include "CalcenzaID.h"
#include "IPMUnknown.h"
#include "WideString.h"

/// The data of the formula text attribute: the stored formula (references relative to its cell) and the
/// name of the number format its result is written in.
class ICalcenzaFormulaData : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ICALCENZAFORMULADATA);

    virtual WideString GetStoredFormula() const = 0;
    /// Marks the data changed before a different formula is stored; an equal one changes nothing.
    virtual void SetStoredFormula(const WideString& formula) = 0;
    virtual WideString GetFormulaFormat() const = 0;
    virtual void SetFormulaFormat(const WideString& format) = 0;
    /// Equal formulas and then equal format names (exact code units).
    virtual bool16 IsEqual(const ICalcenzaFormulaData* other) const = 0;
};
