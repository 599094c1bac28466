#include "IQvStylingIntDataList.h"

#include "CPMUnknown.h"
#include "ImplementationFactory.h"

/// The codes of a pass command; empty when the command is made, never persistent.
class QvStylingIntDataList : public CPMUnknown<IQvStylingIntDataList>
{
public:
    explicit QvStylingIntDataList(IPMUnknown* boss) : CPMUnknown<IQvStylingIntDataList>(boss) {}

    void SetCodes(const K2Vector<int32>& codes) override
    {
        if (&codes != &fCodes)
            fCodes = codes;
    }
    K2Vector<int32> GetCodes() const override { return fCodes; }

private:
    K2Vector<int32> fCodes;
};

CREATE_PMINTERFACE(QvStylingIntDataList, kQvStylingIntDataListImpl);
