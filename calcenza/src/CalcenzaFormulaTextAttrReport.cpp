/*
 * Describes the formula attribute to text composition: it has no description, can be shared and
 * has no width impact. During composition it asks for the formula adornment boss only while the
 * attribute's stored formula is non-empty.
 */
#include "CPMUnknown.h"
#include "CalcenzaID.h"
#include "IAttrReport.h"
#include "ICalcenzaFormulaData.h"
#include "IComposeAdornments.h"
#include "ImplementationFactory.h"
#include "InterfacePtr.h"

/// How the formula attribute composes: it asks for the formula adornment while it holds a formula.
class CalcenzaFormulaTextAttrReport : public CPMUnknown<IAttrReport>
{
public:
    explicit CalcenzaFormulaTextAttrReport(IPMUnknown* boss) : CPMUnknown<IAttrReport>(boss) {}

    PMString* CreateDescription() const override { return nullptr; }
    bool16 IsSharable() const override { return kTrue; }
    int32 GetChangeImpact() const override { return 2; }
    int32 GetWidthImpact() const override { return 0; }
    bool16 IsParagraphAttribute() const override { return kFalse; }
    void TellComposition(const ITextModel*, int32, IComposeAdornments* composition) const override
    {
        InterfacePtr<ICalcenzaFormulaData> data(this, PMIID(IID_ICALCENZAFORMULADATA));
        // Absent data or an empty stored formula adds no adornment, so those runs get no formula
        // background.
        if (composition && data && data->GetStoredFormula().NumUTF16TextChars() != 0)
            composition->AddAdornment(ClassID(kCalcenzaFormulaAdornmentBoss), ClassID(kCalcenzaFormulaTextAttrBoss), 0);
    }
    void CompositionReset() override {}
};

CREATE_PMINTERFACE(CalcenzaFormulaTextAttrReport, kCalcenzaFormulaTextAttrReportImpl);
