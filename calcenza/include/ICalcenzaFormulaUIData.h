#pragma once
#include "CalcenzaID.h"
#include "IPMUnknown.h"
#include "UIDRef.h"
#include "WideString.h"

/// A formula to insert into or edit in a table cell: the table, the text to replace, the stored formula,
/// its number-format name, and whether it is a new formula. The setters store what they receive.
class ICalcenzaFormulaUIData : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ICALCENZAFORMULAUIDATA);

    virtual UIDRef GetTable() const = 0;
    virtual void SetTable(const UIDRef& table) = 0;
    virtual int32 GetTextStart() const = 0;
    virtual void SetTextStart(int32 start) = 0;
    virtual int32 GetTextEnd() const = 0;
    virtual void SetTextEnd(int32 end) = 0;
    virtual WideString GetStoredFormula() const = 0;
    virtual void SetStoredFormula(const WideString& formula) = 0;
    virtual WideString GetFormulaFormat() const = 0;
    virtual void SetFormulaFormat(const WideString& format) = 0;
    virtual bool16 GetIsNew() const = 0;
    virtual void SetIsNew(bool16 isNew) = 0;
    /// Copies the stored formula, the format name, the text start and end, the table and the is-new flag.
    virtual void CopyFrom(const ICalcenzaFormulaUIData* other) = 0;
};
