#pragma once
#include "GraphicIDs.h"
#include "UID.h"

#include <vector>

/// A gradient's stops: colour swatches at locations 0 to 100, ascending.
class IGradient : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IGRADIENT);

    enum Type : int32 { kLinear = 0, kRadial = 1 };
    struct Stop
    {
        UID color;
        PMReal location = 0;
        PMReal midpoint = 50;
    };

    virtual Type GetType() const = 0;
    virtual int32 CountStops() const = 0;
    /// The stop at an index (a blank stop out of range).
    virtual Stop GetStop(int32 index) const = 0;

    /// Host use (commands): the stops are put in order of location.
    virtual void Set(Type type, const std::vector<Stop>& stops) = 0;
};
