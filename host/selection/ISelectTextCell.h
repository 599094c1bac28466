#pragma once
#include "IPMUnknown.h"
#include "SelectionIDs.h"

/// Leaving the text of a table cell for the cell (on the abstract-selection boss).
class ISelectTextCell : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ISELECTTEXTCELL);

    /// When the current selection is text that lies wholly in one table cell, selects that cell (its whole
    /// area, also when it is merged) instead; any other selection stays as it is.
    virtual void SelectCellOfText() = 0;
};
