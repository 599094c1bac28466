#pragma once
#include "CalcenzaID.h"
#include "IPMUnknown.h"

/// The sorting options: up to three keys (a table column counted from 1 over all columns, 0 or below for a
/// key not used; type 1 numeric, any other text; order 0 ascending, any other descending), the scope (0 the
/// table body, 1 the selected columns over all body rows, 2 the selected cells), whether letter case
/// matters, and the row of the language table whose collation applies. A setter stores its argument only
/// when it differs; no setter marks the data changed.
class ICalcenzaSortingData : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ICALCENZASORTINGDATA);

    virtual int32 GetKey1Column() const = 0;
    virtual void SetKey1Column(int32 column) = 0;
    virtual int32 GetKey1Type() const = 0;
    virtual void SetKey1Type(int32 type) = 0;
    virtual int32 GetKey1Order() const = 0;
    virtual void SetKey1Order(int32 order) = 0;
    virtual int32 GetKey2Column() const = 0;
    virtual void SetKey2Column(int32 column) = 0;
    virtual int32 GetKey2Type() const = 0;
    virtual void SetKey2Type(int32 type) = 0;
    virtual int32 GetKey2Order() const = 0;
    virtual void SetKey2Order(int32 order) = 0;
    virtual int32 GetKey3Column() const = 0;
    virtual void SetKey3Column(int32 column) = 0;
    virtual int32 GetKey3Type() const = 0;
    virtual void SetKey3Type(int32 type) = 0;
    virtual int32 GetKey3Order() const = 0;
    virtual void SetKey3Order(int32 order) = 0;
    virtual int32 GetScope() const = 0;
    virtual void SetScope(int32 scope) = 0;
    virtual bool16 GetCaseSensitive() const = 0;
    virtual void SetCaseSensitive(bool16 caseSensitive) = 0;
    virtual int16 GetLanguageIndex() const = 0;
    virtual void SetLanguageIndex(int16 index) = 0;
    /// Copies all twelve values from another set of options through the setters.
    virtual void CopyFrom(const ICalcenzaSortingData* other) = 0;
};
