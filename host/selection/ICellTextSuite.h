#pragma once
#include "IPMUnknown.h"
#include "SelectionIDs.h"

/// Text selected in a table cell (an integrator suite of the abstract selection, reached through
/// ISelectionManager::QueryIntegratorSuite).
class ICellTextSuite : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ICELLTEXTSUITE);

    /// True while the current selection is text (a caret or a range) that lies wholly in one table cell.
    virtual bool16 IsTextInTableCell() const = 0;
};
