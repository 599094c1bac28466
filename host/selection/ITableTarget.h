#pragma once
#include "IPMUnknown.h"
#include "SelectionIDs.h"
#include "TableTypes.h"
#include "UIDRef.h"

class ITableModel;

/// The selected cells of a table (on a concrete selection boss).
class ITableTarget : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ITABLETARGET);

    /// The selection's table (one reference), or null when the selection names none.
    virtual ITableModel* QueryModel() const = 0;
    /// The selection's table; gNull when none.
    virtual UIDRef GetModelRef() const = 0;
    /// The selected area (four kBadCoord when none).
    virtual GridArea GetRange() const = 0;
};
