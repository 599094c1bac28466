#pragma once
#include "LayoutIDs.h"
#include "PMMatrix.h"

/// Data of the new-spread command: how many pages and their size. The command's item list names the
/// document; after the command it names the new spread.
class INewSpreadCmdData : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_INEWSPREADCMDDATA);

    virtual void Set(int32 pageCount, PMReal pageWidth, PMReal pageHeight) = 0;
    virtual int32 GetPageCount() const = 0;
    virtual PMReal GetPageWidth() const = 0;
    virtual PMReal GetPageHeight() const = 0;
};
