#pragma once
#include "IPMUnknown.h"
#include "TableIDs.h"
#include "TableTypes.h"
#include "UIDRef.h"

/// The cell of a table cell's text thread (on the thread, see ITextThread).
class ITableCellThread : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ITABLECELLTHREAD);

    /// The anchor of the thread's cell (an invalid address when the cell is gone).
    virtual GridAddress GetGridAddress() const = 0;
    virtual GridID GetGridID() const = 0;
    virtual UIDRef GetTableRef() const = 0;
};
