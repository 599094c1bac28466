#pragma once
#include "IPMUnknown.h"
#include "TextFrameIDs.h"

/// The column sizes of a text frame (on multi-column items): read from the frame's columns and settings.
class ITextColumnSizer : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ITEXTCOLUMNSIZER);

    virtual int32 GetNumberOfColumns() const = 0;
    virtual PMReal GetGutter() const = 0;
    virtual PMReal GetColumnWidth() const = 0;
    /// The two column-resize settings: fixed column width, flexible column width.
    virtual int16 GetFixedColumnWidth() const = 0;
    virtual int16 GetFlexibleColumnWidth() const = 0;
    /// The widest column of a frame with flexible column width.
    virtual PMReal GetMaxColumnWidth() const = 0;
};
