#pragma once
#include "IScript.h"
#include "TableIDs.h"
#include "TableTypes.h"
#include "UIDRef.h"

class ITableModel;

/// What a table-cells script object addresses: an area of the cells of one table.
class ITableCellScriptTarget : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ITABLECELLSCRIPTTARGET);

    /// The table; gNull once its document was closed.
    virtual UIDRef GetTable() const = 0;
    /// The table's model (one reference); null when the table is gone.
    virtual ITableModel* QueryTableModel() const = 0;
    /// The cells: the area given when the object was made.
    virtual GridArea GetGridArea() const = 0;
};

/// Table cells as script objects (on the utilities boss).
class ITableScriptUtils : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ITABLESCRIPTUTILS);

    /// A new script object for an area of a table's cells (one reference); null when the reference names no
    /// table or the area is empty or reaches outside the table.
    virtual IScript* CreateCellsScriptObject(const UIDRef& table, const GridArea& area) const = 0;
};
