/*
 * Sorts a table as one command: Do takes the sorting options from the session workspace and the
 * area from the command's own data interface, gives both with the first item of the item list to a
 * sort engine and sorts; when either interface is missing it returns without sorting.
 */
#include "CalcenzaSortEngine.h"
#include "Command.h"
#include "DocumentUtils.h"
#include "ICalcenzaSortingCmdData.h"
#include "ICalcenzaSortingData.h"
#include "ImplementationFactory.h"
#include "InterfacePtr.h"

/// Sorts an area of the table of its item list with the session's sorting options: one undoable step.
class CalcenzaSortingCmd : public Command
{
public:
    explicit CalcenzaSortingCmd(IPMUnknown* boss) : Command(boss) {}

protected:
    void Do() override
    {
        InterfacePtr<ICalcenzaSortingData> options(
            static_cast<ICalcenzaSortingData*>(SessionData::QuerySessionWorkSpace(PMIID(IID_ICALCENZASORTINGDATA))));
        InterfacePtr<ICalcenzaSortingCmdData> data(this, PMIID(IID_ICALCENZASORTINGCMDDATA));
        if (!options || !data)
            return;
        CalcenzaSortEngine engine;
        // The item list must hold the table's reference at index 0.
        engine.SetTable(fItemList.GetRef(0));
        engine.SetSortingOptions(options);
        engine.SetSortArea(data->GetArea());
        engine.Sort();
    }

    PMString* CreateName() override { return new PMString("SortTableCmd", PMString::kTranslateDuringCall); }
};

CREATE_PMINTERFACE(CalcenzaSortingCmd, kCalcenzaSortingCmdImpl);
