/*
 * Stores the sorting options as plain fields: three sort keys, each a column, a type and an order,
 * plus a scope, a case flag and a language index. The accessors only read or write a field, with
 * no range check. Subclasses add the copy operation and reach the protected fields directly, as
 * the persistent one does when it streams the key arrays.
 */
#pragma once
#include "CPMUnknown.h"
#include "ICalcenzaSortingData.h"
#include "IQvLanguageUtils.h"
#include "ISession.h"
#include "InterfacePtr.h"

/// The fields of the sorting options and their accessors, shared by the plain and the persistent
/// implementations; each adds its own copy operation.
class CalcenzaSortingDataFields : public CPMUnknown<ICalcenzaSortingData>
{
public:
    explicit CalcenzaSortingDataFields(IPMUnknown* boss) : CPMUnknown<ICalcenzaSortingData>(boss)
    {
        // Until the first copy the options name the default language.
        InterfacePtr<IQvLanguageUtils> languages(UtilsBoss::QueryUtils<IQvLanguageUtils>());
        // Without the language utilities the index keeps its initial -1.
        if (languages)
            languages->GetDefaultLanguage(fLanguageIndex);
    }

    // Key n lives at index n - 1 of each of the three arrays, so key 1 is slot 0 and key 3 is slot
    // 2.
    int32 GetKey1Column() const override { return fKeyColumn[0]; }
    void SetKey1Column(int32 column) override { fKeyColumn[0] = column; }
    int32 GetKey1Type() const override { return fKeyType[0]; }
    void SetKey1Type(int32 type) override { fKeyType[0] = type; }
    int32 GetKey1Order() const override { return fKeyOrder[0]; }
    void SetKey1Order(int32 order) override { fKeyOrder[0] = order; }
    int32 GetKey2Column() const override { return fKeyColumn[1]; }
    void SetKey2Column(int32 column) override { fKeyColumn[1] = column; }
    int32 GetKey2Type() const override { return fKeyType[1]; }
    void SetKey2Type(int32 type) override { fKeyType[1] = type; }
    int32 GetKey2Order() const override { return fKeyOrder[1]; }
    void SetKey2Order(int32 order) override { fKeyOrder[1] = order; }
    int32 GetKey3Column() const override { return fKeyColumn[2]; }
    void SetKey3Column(int32 column) override { fKeyColumn[2] = column; }
    int32 GetKey3Type() const override { return fKeyType[2]; }
    void SetKey3Type(int32 type) override { fKeyType[2] = type; }
    int32 GetKey3Order() const override { return fKeyOrder[2]; }
    void SetKey3Order(int32 order) override { fKeyOrder[2] = order; }
    int32 GetScope() const override { return fScope; }
    void SetScope(int32 scope) override { fScope = scope; }
    bool16 GetCaseSensitive() const override { return fCaseSensitive; }
    void SetCaseSensitive(bool16 caseSensitive) override { fCaseSensitive = caseSensitive; }
    int16 GetLanguageIndex() const override { return fLanguageIndex; }
    void SetLanguageIndex(int16 index) override { fLanguageIndex = index; }

protected:
    int32 fKeyColumn[3] = {0, 0, 0};
    int32 fKeyOrder[3] = {0, 0, 0};
    int32 fKeyType[3] = {0, 0, 0};
    int32 fScope = 0;
    // Stays -1 until the constructor or a setter gives a language; the persistent subclass does
    // not stream it, so it comes from here or from a copy.
    int16 fLanguageIndex = -1;
    bool16 fCaseSensitive = kFalse;
};
