#pragma once
#include "CalcenzaID.h"
#include "IPMUnknown.h"
#include "K2Vector.h"
#include "TableTypes.h"
#include "UIDRef.h"
#include "WideString.h"

/// What the user has selected in a table, for sorting and formulas: a selection suite whose abstract part
/// sits on the selection manager and whose concrete parts serve table-cell and text selections. Error codes
/// are 0 on success, 1 when the selection offers no answer, or what a called utility returns; out arguments
/// are left alone on failure.
class ICalcenzaSuite : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ICALCENZASUITE);

    virtual bool16 CanSortTable() const = 0;
    virtual bool16 CanInsertFormula() const = 0;
    virtual bool16 HasFormula() const = 0;
    virtual bool16 CanUpdateFormulas() const = 0;
    virtual ErrorCode GetTableRef(UIDRef& table) const = 0;
    /// The area a sort of the given scope covers (0 the table body, 1 the selected columns over all body
    /// rows, 2 the selected cells).
    virtual ErrorCode GetSortArea(GridArea& area, int32 scope) const = 0;
    /// The selected area and, for a text selection in a cell, the selected text range (else -1, -1).
    virtual ErrorCode GetSelection(GridArea& area, int32& start, int32& end) const = 0;
    /// The formula (stored form) and format name of the selected text.
    virtual ErrorCode GetFormula(K2Vector<WideString>& formula) const = 0;
    /// Applies a formula (stored form) and a format name to the selected text, without evaluating.
    virtual ErrorCode SetFormula(const K2Vector<WideString>& formula) = 0;
    /// The language-table row of the selected text's language; untouched when none is found.
    virtual ErrorCode GetLanguage(int16& index) const = 0;
};
