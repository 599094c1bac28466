/*
 * Holds the grid area for the sorting command: a caller sets it with SetArea before the command
 * runs, and the command's Do reads it back with GetArea.
 */
#include "ICalcenzaSortingCmdData.h"

#include "CPMUnknown.h"
#include "ImplementationFactory.h"

/// The area of the sorting command.
class CalcenzaSortingCmdData : public CPMUnknown<ICalcenzaSortingCmdData>
{
public:
    explicit CalcenzaSortingCmdData(IPMUnknown* boss) : CPMUnknown<ICalcenzaSortingCmdData>(boss) {}

    GridArea GetArea() const override { return fArea; }
    void SetArea(const GridArea& area) override { fArea = area; }

private:
    GridArea fArea;
};

CREATE_PMINTERFACE(CalcenzaSortingCmdData, kCalcenzaSortingCmdDataImpl);
