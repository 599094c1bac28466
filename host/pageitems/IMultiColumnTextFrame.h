#pragma once
#include "PageItemIDs.h"
#include "UIDRef.h"

class ITextModel;

/// The text frame of a multi-column item: the story it shows and how its width splits into columns.
class IMultiColumnTextFrame : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IMULTICOLUMNTEXTFRAME);

    /// The story's UID in the frame's database (kInvalidUID when it shows none).
    virtual UID GetTextModelUID() const = 0;
    /// The story (one reference), or null.
    virtual ITextModel* QueryTextModel() const = 0;
    virtual int32 GetNumberOfColumns() const = 0;
    virtual PMReal GetGutter() const = 0;
    /// The width of one column: the frame's width less the gutters, shared out; 0 when nothing is left.
    virtual PMReal GetColumnWidth() const = 0;

    /// Host use (commands): these change the frame (PreDirty). Columns below 1 count as 1 and a negative
    /// gutter as 0.
    virtual void SetTextModelUID(UID story) = 0;
    virtual void SetColumns(int32 count, PMReal gutter) = 0;
};
