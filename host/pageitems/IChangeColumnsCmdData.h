#pragma once
#include "IPMUnknown.h"
#include "TextFrameIDs.h"

/// The data of the change-number-of-columns command. Columns and gutter are always given; a column width,
/// when set, is the width each column takes, and the frame's width changes to hold its insets, columns
/// and gutters (a frame's column width follows from its width); the resize settings and the widest column
/// change only when set.
class IChangeColumnsCmdData : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ICHANGECOLUMNSCMDDATA);

    virtual void SetNumberOfColumns(int32 n) = 0;
    virtual int32 GetNumberOfColumns() const = 0;
    virtual void SetGutter(PMReal gutter) = 0;
    virtual PMReal GetGutter() const = 0;
    virtual void SetColumnWidth(PMReal width) = 0;
    virtual PMReal GetColumnWidth() const = 0;
    virtual void SetFixedColumnWidth(int16 on) = 0;
    virtual void SetFlexibleColumnWidth(int16 on) = 0;
    virtual void SetMaxColumnWidth(const PMReal& width) = 0;

    /// Host use: which of the optional values were set (-1 when not), and their values.
    virtual int16 GetFixedColumnWidth() const = 0;
    virtual int16 GetFlexibleColumnWidth() const = 0;
    /// Negative when not set.
    virtual PMReal GetMaxColumnWidth() const = 0;
    /// Whether a column width was set.
    virtual bool16 IsColumnWidthSet() const = 0;
};
