/*
 * Holds the sorting options that a command or the dialog carries, and copies them over from
 * another set of options.
 */
#include "CalcenzaSortingDataFields.h"

#include "ImplementationFactory.h"

/// The plain sorting options of the set-sorting-data command and of the sorting dialog.
class CalcenzaSetSortingData : public CalcenzaSortingDataFields
{
public:
    explicit CalcenzaSetSortingData(IPMUnknown* boss) : CalcenzaSortingDataFields(boss) {}

    // Copies the key columns, orders, types, scope, language and case flag one by one; a null
    // source leaves every current value as it is.
    void CopyFrom(const ICalcenzaSortingData* other) override
    {
        if (!other)
            return;
        SetKey1Column(other->GetKey1Column());
        SetKey2Column(other->GetKey2Column());
        SetKey3Column(other->GetKey3Column());
        SetKey1Order(other->GetKey1Order());
        SetKey2Order(other->GetKey2Order());
        SetKey3Order(other->GetKey3Order());
        SetScope(other->GetScope());
        SetKey1Type(other->GetKey1Type());
        SetKey2Type(other->GetKey2Type());
        SetKey3Type(other->GetKey3Type());
        SetLanguageIndex(other->GetLanguageIndex());
        SetCaseSensitive(other->GetCaseSensitive());
    }
};

CREATE_PMINTERFACE(CalcenzaSetSortingData, kCalcenzaSetSortingDataImpl);
