#pragma once
#include "PMTypes.h"

/// A rectangle: left, top, right, bottom (y grows downwards).
struct PMRect
{
    PMReal left = 0;
    PMReal top = 0;
    PMReal right = 0;
    PMReal bottom = 0;
    PMReal Width() const { return right - left; }
    PMReal Height() const { return bottom - top; }
};

/// Where drawing goes: a path is built and then filled in the current colour; glyphs are shown.
class IGraphicsPort
{
public:
    virtual ~IGraphicsPort() = default;

    virtual void newpath() = 0;
    virtual void rectangle(const PMRect& rect) = 0;
    /// Colour components 0 to 1.
    virtual void setrgbcolor(PMReal r, PMReal g, PMReal b) = 0;
    virtual void fill() = 0;
    /// Shows glyphs from a start point along the baseline.
    virtual void show(PMReal x, PMReal y, int32 glyphCount) = 0;
};

/// The state a drawing pass hands to adornments.
class GraphicsData
{
public:
    explicit GraphicsData(IGraphicsPort* port) : fPort(port) {}
    IGraphicsPort* GetGraphicsPort() const { return fPort; }

private:
    IGraphicsPort* fPort;
};
