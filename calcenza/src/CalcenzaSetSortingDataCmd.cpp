#include "Command.h"
#include "DocumentUtils.h"
#include "ICalcenzaSortingData.h"
#include "ImplementationFactory.h"
#include "InterfacePtr.h"

/// Stores the command's sorting options in the session's copy. The item list (the session) is not read.
class CalcenzaSetSortingDataCmd : public Command
{
public:
    explicit CalcenzaSetSortingDataCmd(IPMUnknown* boss) : Command(boss) {}

protected:
    void SetUpTarget() override { SetTarget(SessionData::GetSessionDataBase()); }

    void Do() override
    {
        InterfacePtr<ICalcenzaSortingData> session(
            static_cast<ICalcenzaSortingData*>(SessionData::QuerySessionWorkSpace(PMIID(IID_ICALCENZASORTINGDATA))));
        InterfacePtr<ICalcenzaSortingData> options(this, PMIID(IID_ICALCENZASORTINGDATA));
        if (session && options)
            session->CopyFrom(options);
    }
};

CREATE_PMINTERFACE(CalcenzaSetSortingDataCmd, kCalcenzaSetSortingDataCmdImpl);
