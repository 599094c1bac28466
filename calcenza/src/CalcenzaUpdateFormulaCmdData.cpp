/*
 * Holds the parameters of an update-formula command: the table, a text range and a grid area. The
 * command walks the text range when its start is not -1 and the area otherwise.
 */
#include "ICalcenzaUpdateFormulaCmdData.h"

#include "CPMUnknown.h"
#include "ImplementationFactory.h"

/// The table and the text range or area of an update-formula command.
class CalcenzaUpdateFormulaCmdData : public CPMUnknown<ICalcenzaUpdateFormulaCmdData>
{
public:
    explicit CalcenzaUpdateFormulaCmdData(IPMUnknown* boss) : CPMUnknown<ICalcenzaUpdateFormulaCmdData>(boss) {}

    UIDRef GetTable() const override { return fTable; }
    void SetTable(const UIDRef& table) override { fTable = table; }
    int32 GetTextStart() const override { return fTextStart; }
    void SetTextStart(int32 start) override { fTextStart = start; }
    int32 GetTextEnd() const override { return fTextEnd; }
    void SetTextEnd(int32 end) override { fTextEnd = end; }
    GridArea GetArea() const override { return fArea; }
    void SetArea(const GridArea& area) override { fArea = area; }

private:
    UIDRef fTable;
    // Both ends start at -1, so an unset range makes the command use the area.
    int32 fTextStart = -1;
    int32 fTextEnd = -1;
    GridArea fArea;
};

CREATE_PMINTERFACE(CalcenzaUpdateFormulaCmdData, kCalcenzaUpdateFormulaCmdDataImpl);
