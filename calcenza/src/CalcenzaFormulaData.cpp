/*
 * Stores, for each formula attribute, the formula text in stored form and the name of its format,
 * and saves both with the document.
 */
#include "ICalcenzaFormulaData.h"

#include "CPMUnknown.h"
#include "IPMStream.h"
#include "ImplementationFactory.h"

/// The formula attribute's data (persistent): the stored formula, then the format name.
class CalcenzaFormulaData : public CPMUnknown<ICalcenzaFormulaData>
{
public:
    explicit CalcenzaFormulaData(IPMUnknown* boss) : CPMUnknown<ICalcenzaFormulaData>(boss) {}

    WideString GetStoredFormula() const override { return fFormula; }
    void SetStoredFormula(const WideString& formula) override
    {
        // Equal values return before PreDirty, so setting an unchanged value marks nothing
        // changed.
        if (formula == fFormula)
            return;
        PreDirty();
        fFormula = formula;
    }
    WideString GetFormulaFormat() const override { return fFormat; }
    void SetFormulaFormat(const WideString& format) override
    {
        if (format == fFormat)
            return;
        PreDirty();
        fFormat = format;
    }
    bool16 IsEqual(const ICalcenzaFormulaData* other) const override
    {
        // A null other never counts as equal.
        if (!other)
            return kFalse;
        return other->GetStoredFormula() == fFormula && other->GetFormulaFormat() == fFormat ? kTrue : kFalse;
    }

    // Reading and writing share this order, formula then format; changing it would misread saved
    // documents.
    void ReadWrite(IPMStream* stream, ImplementationID)
    {
        fFormula.ReadWrite(stream);
        fFormat.ReadWrite(stream);
    }

private:
    WideString fFormula;
    WideString fFormat;
};

CREATE_PERSIST_PMINTERFACE(CalcenzaFormulaData, kCalcenzaFormulaDataImpl);
