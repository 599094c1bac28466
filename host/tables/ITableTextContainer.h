#pragma once
#include "IPMUnknown.h"
#include "TableIDs.h"
#include "TableTypes.h"
#include "UIDRef.h"

class ITextModel;

/// The story that holds a table's text (on the table model).
class ITableTextContainer : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ITABLETEXTCONTAINER);

    /// The story's text model (one reference), or null.
    virtual ITextModel* QueryTextModel() const = 0;
    virtual UIDRef GetTextModelRef() const = 0;
    /// The text of the cell at the area's top-left address: its start in the story, and its length without
    /// the end-of-cell marker as result (-1, start untouched, when the address is outside the table).
    virtual int32 GetCellText(const GridArea& cell, int32* start) const = 0;
};
