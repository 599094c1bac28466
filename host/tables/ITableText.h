#pragma once
#include "IPMUnknown.h"
#include "TableIDs.h"
#include "TableTypes.h"
#include "UID.h"

class ITextModel;

/// The text of a table's cells (on the table model): each cell's text is a thread of the table's story,
/// the cell's characters followed by one end-of-cell marker.
class ITableText : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ITABLETEXT);

    /// The story that holds the cell texts (one reference).
    virtual ITextModel* QueryTextModel() const = 0;
    /// The text range of a cell: its start and its length, the end marker included; false when the table
    /// (by UID, in the story's database) has no cell of that grid ID.
    virtual bool16 GetCellTextRange(UID table, GridID id, int32* start, int32* length) const = 0;
    /// The length of the story's text.
    virtual int32 GetTextModelLength() const = 0;
    /// The anchor of the cell whose text holds a story index; false when the index is in no cell of this
    /// table.
    virtual bool16 GetCellOfTextIndex(int32 index, GridAddress* anchor) const = 0;
};
