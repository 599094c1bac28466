#pragma once
#include "CalcenzaID.h"
#include "IPMUnknown.h"
#include "TableTypes.h"

/// The data of the sorting command: the grid area to sort (four kBadCoord until set).
class ICalcenzaSortingCmdData : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ICALCENZASORTINGCMDDATA);

    virtual GridArea GetArea() const = 0;
    virtual void SetArea(const GridArea& area) = 0;
};
