/*
 * Carries one formula edit from the code that fills it to the code that reads it: the table, the
 * text range, the stored formula, its format name and whether the formula is new. Each setter
 * simply stores its value, and CopyFrom takes all six values from another instance.
 */
#include "ICalcenzaFormulaUIData.h"

#include "CPMUnknown.h"
#include "ImplementationFactory.h"

/// A formula to insert or edit, as the formula dialog and the insert command hand it on.
class CalcenzaFormulaUIData : public CPMUnknown<ICalcenzaFormulaUIData>
{
public:
    explicit CalcenzaFormulaUIData(IPMUnknown* boss) : CPMUnknown<ICalcenzaFormulaUIData>(boss) {}

    UIDRef GetTable() const override { return fTable; }
    void SetTable(const UIDRef& table) override { fTable = table; }
    int32 GetTextStart() const override { return fTextStart; }
    void SetTextStart(int32 start) override { fTextStart = start; }
    int32 GetTextEnd() const override { return fTextEnd; }
    void SetTextEnd(int32 end) override { fTextEnd = end; }
    WideString GetStoredFormula() const override { return fFormula; }
    void SetStoredFormula(const WideString& formula) override { fFormula = formula; }
    WideString GetFormulaFormat() const override { return fFormat; }
    void SetFormulaFormat(const WideString& format) override { fFormat = format; }
    bool16 GetIsNew() const override { return fIsNew; }
    void SetIsNew(bool16 isNew) override { fIsNew = isNew; }
    void CopyFrom(const ICalcenzaFormulaUIData* other) override
    {
        // A null source leaves every field as it was.
        if (!other)
            return;
        SetStoredFormula(other->GetStoredFormula());
        SetFormulaFormat(other->GetFormulaFormat());
        SetTextStart(other->GetTextStart());
        SetTextEnd(other->GetTextEnd());
        SetTable(other->GetTable());
        SetIsNew(other->GetIsNew());
    }

private:
    UIDRef fTable;
    // Text positions stay -1 until they are set, and a fresh instance counts as new.
    int32 fTextStart = -1;
    int32 fTextEnd = -1;
    WideString fFormula;
    WideString fFormat;
    bool16 fIsNew = kTrue;
};

CREATE_PMINTERFACE(CalcenzaFormulaUIData, kCalcenzaFormulaUIDataImpl);
