#pragma once
#include "IPMUnknown.h"
#include "TableIDs.h"
#include "TableTypes.h"

/// Command data: a grid area (four kBadCoord by default).
class IGridAreaData : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IGRIDAREADATA);
    virtual void Set(const GridArea& area) = 0;
    virtual GridArea GetGridArea() const = 0;
};
