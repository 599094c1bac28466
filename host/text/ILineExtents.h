#pragma once
#include "IPMUnknown.h"

class IDataBase;

enum : uint32 { IID_ILINEEXTENTS = 0x24C };

/// A one-dimensional segment: its two ends.
class PMLineSeg
{
public:
    PMLineSeg() = default;
    PMLineSeg(PMReal start, PMReal end) : fStart(start), fEnd(end) {}
    PMReal Start() const { return fStart; }
    PMReal End() const { return fEnd; }
    PMReal Length() const { return fEnd - fStart; }

private:
    PMReal fStart = 0;
    PMReal fEnd = 0;
};

/// A composed line of text.
class ILineExtents : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ILINEEXTENTS);

    /// The line's top and bottom (y grows downwards).
    virtual PMLineSeg GetVerticalExtent() const = 0;
    /// The database of the text the line shows.
    virtual IDataBase* GetDataBase() const = 0;
};
