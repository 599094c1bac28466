#pragma once
#include "IPMUnknown.h"
#include "SelectionIDs.h"

/// Where a text selection lies relative to the tables of its story.
class ITextInTableView : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ITEXTINTABLEVIEW);

    /// The selection lies wholly in the text of one table cell (a caret before the cell's end marker counts).
    virtual bool16 IsInTableCell() const = 0;
    /// The selection's start and end text indexes (-1 when nothing is selected).
    virtual int32 GetStartTextIndex() const = 0;
    virtual int32 GetEndTextIndex() const = 0;
};
