/*
 * Keeps a copy of a wide-string list on its boss; GetStringList returns a reference to that stored
 * copy.
 */
#include "CPMUnknown.h"
#include "IQvWideStringListData.h"
#include "ImplementationFactory.h"

/// Not persistent: the list lives as long as its boss.
class WideStringListData : public CPMUnknown<IQvWideStringListData>
{
public:
    explicit WideStringListData(IPMUnknown* boss) : CPMUnknown<IQvWideStringListData>(boss) {}

    void SetStringList(const K2Vector<WideString>& list) override
    {
        // Passing back the list GetStringList returned leaves it untouched.
        if (&list != &fList)
            fList = list;
    }

    const K2Vector<WideString>& GetStringList() override { return fList; }

private:
    K2Vector<WideString> fList;
};

CREATE_PMINTERFACE(WideStringListData, kWideStringListDataImpl);
