#pragma once
#include "CalcenzaID.h"
#include "IPMUnknown.h"
#include "TableTypes.h"
#include "UIDRef.h"

/// What the update-formula command recomputes: the formula runs of a text range of the table's text, or,
/// when the text start is -1, those of a grid area.
class ICalcenzaUpdateFormulaCmdData : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ICALCENZAUPDATEFORMULACMDDATA);

    virtual UIDRef GetTable() const = 0;
    virtual void SetTable(const UIDRef& table) = 0;
    virtual int32 GetTextStart() const = 0;
    virtual void SetTextStart(int32 start) = 0;
    virtual int32 GetTextEnd() const = 0;
    virtual void SetTextEnd(int32 end) = 0;
    virtual GridArea GetArea() const = 0;
    virtual void SetArea(const GridArea& area) = 0;
};
